# What a program that links the layer needs in a browser: Asyncify, so that
# waiting for messages (the main loop's MsgWaitForMultipleObjects, a message
# box's modal loop) yields to the page instead of blocking it; memory that
# may grow; a .js and a .wasm for the web alone, with no page of emscripten's
# (the program brings its own). Given to whatever links win32_layer.
target_link_options(win32_layer INTERFACE
    -sASYNCIFY
    # The saved stack of a wait inside a box inside a frame, with room to spare.
    -sASYNCIFY_STACK_SIZE=65536
    # No object below 64 KiB: Win32 reads a name pointer under 0x10000 as an
    # integer resource id (IS_INTRESOURCE), and wasm would put the program's
    # string literals there.
    -sGLOBAL_BASE=65536
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    -sEXIT_RUNTIME=0)
