// The page around the game: loads the program, says plainly when it cannot
// run or stops, names the board and its score for screen readers and tells
// them the score after each move and each box's text as it opens, notes when
// the first picture of the board arrived (performance.now(), kept in
// nekoflipFirstBoard) and lets the page work offline once it has loaded.
// nekoflipLayout, written before this at build time, holds the score's places.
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

    // What the layer says each window shows: the score is the two texts
    // that stand in the score's places.
    const within = (text, [left, top, right, bottom]) =>
        text.left >= left && text.left < right && text.top >= top && text.top < bottom;
    const scoreOf = (texts) => {
        const you = texts.find((text) => within(text, nekoflipLayout.humanCount));
        const computer = texts.find((text) => within(text, nekoflipLayout.computerCount));
        return you && computer ? "you " + you.text + ", computer " + computer.text : null;
    };
    // Said politely, one line each, the newest few kept: a move's score and
    // the box it brings may come at once.
    const said = document.getElementById("said");
    const tell = (line) => {
        if (!said) return;
        const entry = document.createElement("p");
        entry.textContent = line;
        said.appendChild(entry);
        while (said.childElementCount > 3) said.firstElementChild.remove();
    };
    let lastScore = null;
    const isBox = (canvas) => canvas.parentElement.classList.contains("w32-box");
    const onTexts = (event) => {
        const canvas = event.target;
        if (isBox(canvas)) return;
        const score = scoreOf(event.detail.texts);
        if (!score) return;
        const label = "Nekoflip board, " + score;
        if (canvas.getAttribute("aria-label") !== label) canvas.setAttribute("aria-label", label);
        // The opening on load is the board's label alone; every change after it is said.
        if (lastScore !== null && score !== lastScore) {
            tell(score.charAt(0).toUpperCase() + score.slice(1));
        }
        lastScore = score;
    };
    const toldBoxes = new WeakSet();
    const onPresent = (event) => {
        const canvas = event.target;
        if (isBox(canvas)) {
            // A box draws its words itself; the layer gives them as its description.
            const frame = canvas.parentElement;
            const words = document.getElementById(frame.getAttribute("aria-describedby"));
            if (!toldBoxes.has(frame) && words) {
                toldBoxes.add(frame);
                tell(words.textContent);
            }
            return;
        }
        // The first picture that holds the score is the board's.
        if (nekoflipFirstBoard === null && lastScore !== null) {
            nekoflipFirstBoard = event.detail.time;
            gameCanvas = canvas;
            if (newGame && !failed) newGame.disabled = false;
            canvas.setAttribute("role", "application");
            canvas.setAttribute("aria-roledescription", "game board");
            say("");
        }
    };
    document.addEventListener("w32texts", onTexts);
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
