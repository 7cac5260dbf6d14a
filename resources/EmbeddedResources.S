// The skin package and the icon, included byte for byte at build time.

        .section .rodata.vellora_resources, "a", @progbits

        .balign 16
        .globl vellora_skin_package_begin
        .globl vellora_skin_package_end
        .type vellora_skin_package_begin, @object
vellora_skin_package_begin:
        .incbin VELLORA_SKIN_PACKAGE
vellora_skin_package_end:
        .size vellora_skin_package_begin, vellora_skin_package_end - vellora_skin_package_begin

        .balign 16
        .globl vellora_icon_png_begin
        .globl vellora_icon_png_end
        .type vellora_icon_png_begin, @object
vellora_icon_png_begin:
        .incbin VELLORA_ICON_PNG
vellora_icon_png_end:
        .size vellora_icon_png_begin, vellora_icon_png_end - vellora_icon_png_begin

        .section .note.GNU-stack, "", @progbits
