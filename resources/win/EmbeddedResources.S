// The skin package and the icon, included byte for byte at build time (COFF).

        .section .rdata$vellora_resources, "dr"

        .balign 16
        .globl vellora_skin_package_begin
        .globl vellora_skin_package_end
vellora_skin_package_begin:
        .incbin VELLORA_SKIN_PACKAGE
vellora_skin_package_end:

        .balign 16
        .globl vellora_icon_png_begin
        .globl vellora_icon_png_end
vellora_icon_png_begin:
        .incbin VELLORA_ICON_PNG
vellora_icon_png_end:
