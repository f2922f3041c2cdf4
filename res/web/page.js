// The page around the game: loads the program, says plainly when it cannot
// run or stops, names the board and its score for screen readers, notes when
// the first picture of the board arrived (performance.now(), kept in
// nekoflipFirstBoard) and lets the page work offline once it has loaded.
"use strict";

var nekoflipFirstBoard = null;
// What the program wrote to its standard output and error, line by line.
var nekoflipOutput = [];

(function () {
    const status = document.getElementById("status");
    let failed = false;
    const say = (text) => {
        if (status && !failed) status.textContent = text;
    };
    // One short sentence and a way to try again; the first failure is the one shown.
    const fail = (text) => {
        if (failed || !status) return;
        failed = true;
        if (newGame) newGame.disabled = true;
        status.textContent = text + " ";
        const again = document.createElement("a");
        again.href = location.href;
        again.textContent = "Reload";
        again.addEventListener("click", (event) => {
            event.preventDefault();
            location.reload();
        });
        status.appendChild(again);
        status.classList.add("failed");
    };
    const cannotLoad = () => fail("Nekoflip could not be loaded.");

    // The controls around the window. New game is the Escape key sent to the
    // game's window, so it does just what the key does.
    const controls = document.querySelector(".controls");
    const newGame = document.getElementById("new-game");
    const help = document.getElementById("help");
    let gameCanvas = null;
    if (controls) controls.hidden = false;
    if (newGame) {
        newGame.addEventListener("click", () => {
            const web = window.Module && Module.w32web;
            if (!gameCanvas || !web) return;
            web.sendKey(gameCanvas, 27, true);
            web.sendKey(gameCanvas, 27, false);
            gameCanvas.focus({preventScroll: true});
        });
    }
    const helpButton = document.getElementById("how-to-play");
    if (helpButton && help && typeof help.showModal === "function") {
        helpButton.addEventListener("click", () => help.showModal());
        help.addEventListener("close", () => {
            if (gameCanvas) gameCanvas.focus({preventScroll: true});
        });
    } else if (helpButton) {
        helpButton.hidden = true;
    }
    const stopped = () => fail("Nekoflip stopped working.");

    say("Loading the game\u2026");
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
        fail("This browser cannot run Nekoflip: it has no WebAssembly.");
        return;
    }

    // The board in the window's client coordinates; the canvas may hold more
    // pixels than that (a dense screen), so positions are scaled to it.
    const board = {origin: 25, square: 50, side: 8, clientWidth: 784};
    const pixelAt = (pixels, width, scale, x, y) => {
        const at = (Math.floor(y * scale) * width + Math.floor(x * scale)) * 4;
        return [pixels[at], pixels[at + 1], pixels[at + 2]];
    };
    // What lies on each square's centre: a white cat is the player's, a black one the computer's.
    const countDiscs = (pixels, width, scale) => {
        let you = 0;
        let computer = 0;
        for (let row = 0; row < board.side; ++row) {
            for (let column = 0; column < board.side; ++column) {
                const centre = board.square / 2;
                const [r, g, b] = pixelAt(pixels, width, scale,
                    board.origin + column * board.square + centre,
                    board.origin + row * board.square + centre);
                if (r === 255 && g === 255 && b === 255) ++you;
                if (r < 32 && g < 32 && b < 32) ++computer;
            }
        }
        return {you: you, computer: computer};
    };
    const onPresent = (event) => {
        const canvas = event.target;
        if (canvas.parentElement.classList.contains("w32-box")) return;
        const pixels = event.detail.pixels;
        const width = canvas.width;
        const scale = width / board.clientWidth;
        if (!pixels || pixels.length !== width * canvas.height * 4) return;
        if (nekoflipFirstBoard === null) {
            // The board's frame paints the whole client area green; until then
            // the window shows its grey class background.
            const [r, g, b] = pixelAt(pixels, width, scale, 5, 5);
            if (r !== 0 || g !== 128 || b !== 0) return;
            nekoflipFirstBoard = event.detail.time;
            gameCanvas = canvas;
            if (newGame && !failed) newGame.disabled = false;
            canvas.setAttribute("role", "application");
            canvas.setAttribute("aria-roledescription", "game board");
            say("");
        }
        const score = countDiscs(pixels, width, scale);
        const label = "Nekoflip board, you " + score.you + ", computer " + score.computer;
        if (canvas.getAttribute("aria-label") !== label) canvas.setAttribute("aria-label", label);
    };
    document.addEventListener("w32present", onPresent);

    // A fault in the running program: an error out of any call into it. The
    // program resumes after each wait from a promise, where nothing else
    // would see the error, so every export is watched.
    const watched = (instance) => {
        const exports = {};
        for (const [name, value] of Object.entries(instance.exports)) {
            exports[name] = typeof value !== "function" ? value : function () {
                try {
                    return value.apply(this, arguments);
                } catch (error) {
                    if (error instanceof Error) stopped();
                    throw error;
                }
            };
        }
        return {exports: exports};
    };
    window.addEventListener("error", (event) => {
        if (event.filename && new URL(event.filename, location.href).origin === location.origin) {
            stopped();
        }
    });
    window.addEventListener("unhandledrejection", stopped);

    window.Module = {
        print: (text) => {
            nekoflipOutput.push(text);
            console.log(text);
        },
        printErr: (text) => {
            nekoflipOutput.push(text);
            console.warn(text);
        },
        onAbort: stopped,
        // Fetched here so that a missing or blocked file is told apart from a
        // fault in the program.
        instantiateWasm: (imports, done) => {
            fetch("nekoflip.wasm", {credentials: "same-origin"})
                .then((response) => {
                    if (!response.ok) throw new Error(String(response.status));
                    const streaming = typeof WebAssembly.instantiateStreaming === "function" &&
                        response.headers.get("Content-Type") === "application/wasm";
                    return streaming ? WebAssembly.instantiateStreaming(response, imports)
                        : response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
                })
                .then((result) => done(watched(result.instance), result.module), cannotLoad);
            return {};
        },
    };

    const program = document.createElement("script");
    program.src = "nekoflip.js";
    program.async = true;
    program.addEventListener("error", cannotLoad);
    document.body.appendChild(program);

    // Offline play: the service worker keeps this build's files. Where there
    // is none (a file: page, a browser without it) the game runs all the same.
    if ("serviceWorker" in navigator && window.isSecureContext) {
        window.addEventListener("load", () => {
            navigator.serviceWorker.register("sw.js").catch(() => {});
        });
    }
})();
