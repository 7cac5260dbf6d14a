/* Conversions to UTF-8 from the encodings libzbar meets in QR codes, over the system's code
   pages. Only "UTF-8" as the target. */
#ifndef VELLORA_ICONV_H
#define VELLORA_ICONV_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef void* iconv_t;
iconv_t iconv_open(const char* tocode, const char* fromcode);
size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft);
int iconv_close(iconv_t cd);
#ifdef __cplusplus
}
#endif
#endif
