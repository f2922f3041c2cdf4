// Shrinks the program's JavaScript in place for the page: local names made
// short and dead code dropped. Top-level names stay as they are: the page
// sets Module, and the glue's functions are found by those names.
//   node minify_js.js <file.js>
"use strict";

const fs = require("fs");
let terser;
try {
    terser = require("terser");
} catch (error) {
    console.error("minify_js.js: the terser module is missing (Debian: node-terser; " +
                  "scripts/setup.sh web installs it)");
    process.exit(1);
}

const file = process.argv[2];
// Methods written short and functions hoisted: nothing in the glue
// constructs an object's method with new, which the short form would forbid.
const compress = {passes: 2, unsafe_methods: true, hoist_funs: true};
terser.minify(fs.readFileSync(file, "utf8"), {ecma: 2020, compress: compress, mangle: true})
    .then((result) => fs.writeFileSync(file, result.code))
    .catch((error) => {
        console.error(`minify_js.js: ${file}: ${error.message}`);
        process.exit(1);
    });
