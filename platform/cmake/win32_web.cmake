# What a program that links the layer needs in a browser: Asyncify, so that
# waiting for messages (the main loop's MsgWaitForMultipleObjects, a message
# box's modal loop) yields to the page instead of blocking it; memory that
# may grow; a .js and a .wasm for the web alone, with no page of emscripten's
# (the program brings its own). Given to whatever links win32_layer.
target_link_options(win32_layer INTERFACE
    -sASYNCIFY
    # Every wait is reached through direct calls (core/waiting_calls.h), so
    # no indirect call needs Asyncify's instrumentation.
    -sASYNCIFY_IGNORE_INDIRECT=1
    # The saved stack of a wait inside a box inside a frame, with room to spare.
    -sASYNCIFY_STACK_SIZE=65536
    # No object below 64 KiB: Win32 reads a name pointer under 0x10000 as an
    # integer resource id (IS_INTRESOURCE), and wasm would put the program's
    # string literals there.
    -sGLOBAL_BASE=65536
    -sALLOW_MEMORY_GROWTH=1
    # Small over fast where the page downloads it: the program allocates
    # little, writes no files and needs no errno names on the JavaScript side.
    -Oz
    # Once more after Asyncify has instrumented the waits, the code first
    # flattened and its control flow rebuilt by the relooper: smaller still.
    -sBINARYEN_EXTRA_PASSES=--flatten,--rereloop,-Oz,-Oz
    -sMALLOC=emmalloc
    -sFILESYSTEM=0
    -sSUPPORT_ERRNO=0
    -sTEXTDECODER=2
    -sDYNAMIC_EXECUTION=0
    -sENVIRONMENT=web
    # Nothing asks for full screen or pointer lock, which would have to wait
    # for an input event: the glue needs no queue for such requests.
    -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0
    -sEXIT_RUNTIME=0
    -sDISABLE_EXCEPTION_THROWING=1)
