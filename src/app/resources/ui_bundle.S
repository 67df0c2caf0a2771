/* The compiled GResource bundle of the UI build, embedded as read-only data. */
    .section .rodata
    .balign 16
    .global korvia_ui_bundle_start
korvia_ui_bundle_start:
    .incbin KORVIA_GRESOURCE_FILE
    .global korvia_ui_bundle_end
korvia_ui_bundle_end:
    .byte 0
    .section .note.GNU-stack,"",%progbits
