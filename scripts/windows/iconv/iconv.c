/* Conversions to UTF-8 from the encodings libzbar meets in QR codes, over the system's code
   pages: the input is converted whole, as libzbar hands it over. */
#include "iconv.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* Converts text to UTF-8 in two steps, from the source code page to UTF-16 and from there to
   UTF-8. iconv_open finds the source name in the table and packs the page number into the
   descriptor, which iconv unpacks on each call, so nothing is allocated that iconv_close would
   have to free. A call takes its whole input or, on failure, leaves the caller's pointers and
   counts as they were. */
struct named_page {
    const char *name;
    UINT page;
};

static const struct named_page pages[] = {
    {"UTF-8", CP_UTF8},       {"ISO8859-1", 28591},  {"ISO8859-2", 28592},  {"ISO8859-3", 28593},
    {"ISO8859-4", 28594},     {"ISO8859-5", 28595},  {"ISO8859-6", 28596},  {"ISO8859-7", 28597},
    {"ISO8859-8", 28598},     {"ISO8859-9", 28599},  {"ISO8859-10", 28600}, {"ISO8859-11", 874},
    {"ISO8859-13", 28603},    {"ISO8859-14", 28604}, {"ISO8859-15", 28605}, {"ISO8859-16", 28606},
    {"SJIS", 932},            {"BIG-5", 950},        {"CP437", 437},
};

iconv_t iconv_open(const char *tocode, const char *fromcode)
{
    size_t i;
    /* The descriptor is the page number plus one: SJIS, page 932, becomes 933, and iconv subtracts
       the one again. */
    if (_stricmp(tocode, "UTF-8") == 0)
        for (i = 0; i < sizeof pages / sizeof pages[0]; ++i)
            if (_stricmp(fromcode, pages[i].name) == 0)
                return (iconv_t)(size_t)(pages[i].page + 1);
    errno = EINVAL;
    return (iconv_t)-1;
}

size_t iconv(iconv_t cd, char **inbuf, size_t *inbytesleft, char **outbuf, size_t *outbytesleft)
{
    UINT page = (UINT)((size_t)cd - 1);
    int wide_size, utf8_size;
    WCHAR *wide;
    if (inbuf == NULL || *inbuf == NULL || *inbytesleft == 0)
        return 0;
    /* Measures only; the flag makes a sequence that is invalid in the page give 0, reported as
       EILSEQ. */
    wide_size = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, *inbuf, (int)*inbytesleft, NULL, 0);
    if (wide_size == 0) {
        errno = EILSEQ;
        return (size_t)-1;
    }
    wide = malloc(sizeof(WCHAR) * (size_t)wide_size);
    if (wide == NULL) {
        errno = ENOMEM;
        return (size_t)-1;
    }
    MultiByteToWideChar(page, 0, *inbuf, (int)*inbytesleft, wide, wide_size);
    utf8_size = WideCharToMultiByte(CP_UTF8, 0, wide, wide_size, NULL, 0, NULL, NULL);
    /* Checked before writing, so the caller can repeat the call with a larger buffer. */
    if ((size_t)utf8_size > *outbytesleft) {
        free(wide);
        errno = E2BIG;
        return (size_t)-1;
    }
    WideCharToMultiByte(CP_UTF8, 0, wide, wide_size, *outbuf, utf8_size, NULL, NULL);
    free(wide);
    *inbuf += *inbytesleft;
    *inbytesleft = 0;
    *outbuf += utf8_size;
    *outbytesleft -= (size_t)utf8_size;
    return 0;
}

int iconv_close(iconv_t cd)
{
    (void)cd;
    return 0;
}
