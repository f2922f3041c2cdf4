// The page around the game: where its messages go, what to say when it cannot
// run, and when the first picture of the board arrived (performance.now(),
// kept in nekoflipFirstBoard and written to the console).
"use strict";

var nekoflipFirstBoard = null;
// What the program wrote to its standard output and error, line by line.
var nekoflipOutput = [];

(function () {
    const status = document.getElementById("status");
    const say = (text) => {
        if (status) status.textContent = text;
    };
    if (typeof WebAssembly !== "object") {
        say("This browser cannot run WebAssembly, which Nekoflip needs.");
        return;
    }
    // The board's first frame paints the whole client area green; until then
    // the window shows its grey class background.
    const onPresent = (event) => {
        const canvas = event.target;
        const pixel = canvas.getContext("2d").getImageData(5, 5, 1, 1).data;
        if (pixel[0] === 0 && pixel[1] === 128 && pixel[2] === 0) {
            nekoflipFirstBoard = event.detail.time;
            console.log("first board picture at " + nekoflipFirstBoard.toFixed(1) + " ms");
            document.removeEventListener("w32present", onPresent);
            say("");
        }
    };
    document.addEventListener("w32present", onPresent);
    window.Module = {
        print: (text) => {
            nekoflipOutput.push(text);
            console.log(text);
        },
        printErr: (text) => {
            nekoflipOutput.push(text);
            console.warn(text);
        },
        onAbort: (what) => say("The game stopped: " + what + ". Reload the page to start again."),
    };
})();
