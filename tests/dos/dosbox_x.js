// DOSBox-X (the WebAssembly build of the npm package "emulators") in place of
// a dosbox command, under Node:
//
//   node dosbox_x.js PACKAGE CONF FOLDER [SECONDS]
//
// PACKAGE is the package's folder (node_modules/emulators), CONF a
// dosbox.conf, FOLDER the files of drive C: (the autoexec mounts it with
// "mount c ."). The drive lives in memory; when the autoexec has run, every
// file on it that is new or changed is written back into FOLDER. The
// console's text goes to standard output.
//
// "exit" does not stop the emulator, so the runner puts a marker line at the
// end of the autoexec and ends when the console shows it. Exit status: 0 when
// the autoexec ran to its end, 124 when it did not within SECONDS (default
// 30; the drive's files are written back then too), 3 when the emulator
// crashed (its WebAssembly now and then ends in "RuntimeError: unreachable",
// with the stack of the emulator's functions by number, which the package's
// wdosbox-x.js.symbols names; the caller may run it again), 1 otherwise.
"use strict";
const fs = require("fs");
const path = require("path");

const Marker = "KALDRO DOSBOX-X AUTOEXEC DONE";
const [packageFolder, confPath, folder, secondsArg] = process.argv.slice(2);
if (!packageFolder || !confPath || !folder) {
    process.stderr.write("usage: node dosbox_x.js PACKAGE CONF FOLDER [SECONDS]\n");
    process.exit(1);
}
const seconds = Number(secondsArg || 30);

function fail(status, message) {
    process.stderr.write("dosbox_x: " + message + "\n");
    process.exit(status);
}

// A WebAssembly trap is the emulator's crash; anything else is a fault here.
function isCrash(error) {
    return error instanceof WebAssembly.RuntimeError || /unreachable/.test(String(error && error.message));
}
function onError(error) {
    if (isCrash(error))
        fail(3, "the emulator crashed: " + error.stack);
    fail(1, String(error && error.stack || error));
}
process.on("uncaughtException", onError);
process.on("unhandledRejection", onError);
// At the time-out what the drive holds is written back too, for the reader
// of the run's folder to see how far it came.
let session = null;
let given = [];
setTimeout(() => {
    const message = "the autoexec did not end within " + seconds + " s";
    if (session === null)
        fail(124, message);
    setTimeout(() => fail(124, message), 2000);
    writeBack(session, given).then(() => fail(124, message), () => fail(124, message));
}, seconds * 1000);

// The marker as the autoexec's last line, in place of a closing "exit".
function withMarker(conf) {
    const lines = conf.split(/\r?\n/);
    const start = lines.findIndex(line => line.trim().toLowerCase() === "[autoexec]");
    if (start < 0)
        fail(1, confPath + " has no [autoexec] section");
    let end = lines.findIndex((line, i) => i > start && /^\s*\[/.test(line));
    if (end < 0)
        end = lines.length;
    while (end > start + 1 && /^\s*(exit\s*)?$/i.test(lines[end - 1]))
        --end;
    lines.splice(end, 0, "echo " + Marker);
    return lines.join("\n");
}

// Every file under a folder, by its path inside it with "/" between names.
function filesUnder(root, prefix = "") {
    const files = [];
    for (const entry of fs.readdirSync(path.join(root, prefix), { withFileTypes: true })) {
        const name = prefix ? prefix + "/" + entry.name : entry.name;
        if (entry.isDirectory())
            files.push(...filesUnder(root, name));
        else if (entry.isFile())
            files.push({ path: name, contents: new Uint8Array(fs.readFileSync(path.join(root, name))) });
    }
    return files;
}

function sameBytes(a, b) {
    return a !== undefined && a.length === b.length && a.every((byte, i) => byte === b[i]);
}

// The drive's files as the emulator's tree lists them, less its own settings.
function treeFiles(node, prefix = "") {
    const files = [];
    for (const child of node.nodes || []) {
        const name = prefix ? prefix + "/" + child.name : child.name;
        if (child.nodes !== null && child.nodes !== undefined) {
            if (!(prefix === "" && child.name === ".jsdos"))
                files.push(...treeFiles(child, name));
        } else {
            files.push(name);
        }
    }
    return files;
}

async function writeBack(ci, given) {
    const before = new Map(given.map(file => [file.path, file.contents]));
    for (const name of treeFiles(await ci.fsTree())) {
        const contents = await ci.fsReadFile(name);
        if (sameBytes(before.get(name), contents))
            continue;
        fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
        fs.writeFileSync(path.join(folder, name), contents);
    }
}

async function main() {
    const distFolder = path.join(packageFolder, "dist");
    require(path.join(distFolder, "emulators.js"));  // sets globalThis.emulators
    const emulators = globalThis.emulators;
    emulators.pathPrefix = distFolder + "/";
    given = filesUnder(folder);
    const conf = withMarker(fs.readFileSync(confPath, "utf8"));
    const ci = await emulators.dosboxXNode([{ dosboxConf: conf, jsdosConf: { version: emulators.version } }, ...given]);
    session = ci;
    let shown = "";
    let ended = false;
    ci.events().onStdout(text => {
        process.stdout.write(text);
        shown += text;
        if (ended || !shown.includes(Marker))
            return;
        ended = true;
        writeBack(ci, given).then(() => process.exit(0), onError);
    });
    ci.events().onExit(() => {
        if (!ended)
            fail(1, "the emulator ended before the autoexec did");
    });
}

main().catch(onError);
