// The contract between the compiled game and the page's script, read from both sides: the C++
// header's list of the page object's members and its numbers against page/contract.js; every
// `Module.page.NAME` the EM_JS bodies call is declared; the page object that runs.js gives each
// run has every declared member and no other.

import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import test from "node:test";

import { EXTENDED_KEY, LogNews, PAGE_MEMBERS, SaveAnswer } from "../../../src/platform/browser/page/contract.js";

const require = createRequire(import.meta.url);
const BROWSER = new URL("../../../src/platform/browser/", import.meta.url);
const read = (name) => readFileSync(new URL(name, BROWSER), "utf8");
const HEADER = read("page_contract.hpp");

function parser() {
  try {
    return require("acorn");
  } catch (error) {
    throw new Error("acorn is missing: apt-get install node-acorn (tools/install-deps --web)");
  }
}

// "NewScreen" as the page's script spells it: "NEW_SCREEN".
const scriptName = (name) => name.replace(/([a-z])([A-Z])/g, "$1_$2").toUpperCase();

function headerEnum(name) {
  const body = new RegExp("enum class " + name + " : int \\{([^}]*)\\}").exec(HEADER);
  assert.ok(body, "page_contract.hpp declares enum class " + name);
  const values = {};
  for (const [, enumerator, value] of body[1].matchAll(/(\w+) = (\d+)/g)) {
    values[scriptName(enumerator)] = Number(value);
  }
  return values;
}

function headerMembers() {
  const list = /PageMembers = \{([^}]*)\}/.exec(HEADER);
  assert.ok(list, "page_contract.hpp declares PageMembers");
  const members = [...list[1].matchAll(/"(\w+)"/g)].map((match) => match[1]);
  const size = /std::array<std::string_view, (\d+)> PageMembers/.exec(HEADER);
  assert.equal(Number(size && size[1]), members.length, "the array's size is its count of names");
  return members;
}

// The members the EM_JS bodies of the browser's C++ files call, by file.
function calledMembers() {
  const called = {};
  for (const file of readdirSync(BROWSER).filter((name) => name.endsWith(".cpp"))) {
    const names = [...read(file).matchAll(/Module\.page\.(\w+)/g)].map((match) => match[1]);
    if (names.length) called[file] = new Set(names);
  }
  return called;
}

test("the header and contract.js declare the same members and numbers", () => {
  assert.deepEqual(headerMembers(), [...PAGE_MEMBERS]);
  assert.deepEqual(headerEnum("LogNews"), { ...LogNews });
  assert.deepEqual(headerEnum("SaveAnswer"), { ...SaveAnswer });
  const extended = /inline constexpr int ExtendedKey = (\d+);/.exec(HEADER);
  assert.equal(Number(extended && extended[1]), EXTENDED_KEY);
});

test("every member the game calls is declared, and every declared one is called", () => {
  const called = calledMembers();
  assert.deepEqual(Object.keys(called).sort(), ["browser_device.cpp", "browser_files.cpp", "browser_recording.cpp"]);
  const all = new Set();
  for (const [file, names] of Object.entries(called)) {
    for (const name of names) {
      assert.ok(PAGE_MEMBERS.includes(name), file + " calls Module.page." + name + ", which the contract lacks");
      all.add(name);
    }
  }
  assert.deepEqual([...all].sort(), [...PAGE_MEMBERS].sort(), "a declared member no EM_JS body calls");
});

test("the page object of each run has every declared member and no other", () => {
  const source = readFileSync(new URL("page/runs.js", BROWSER), "utf8");
  const program = parser().parse(source, { ecmaVersion: "latest", sourceType: "module" });
  const objects = [];
  (function visit(node) {
    if (!node || typeof node.type !== "string") return;
    if (node.type === "VariableDeclarator" && node.id.name === "page" && node.init.type === "ObjectExpression") {
      objects.push(node.init);
    }
    for (const value of Object.values(node)) {
      if (Array.isArray(value)) value.forEach(visit);
      else if (value && typeof value === "object") visit(value);
    }
  })(program);
  assert.equal(objects.length, 1, "runs.js builds one page object (const page = {...})");
  const keys = objects[0].properties.map((property) => {
    assert.equal(property.type, "Property", "the page object's members are named one by one");
    return property.key.name;
  });
  assert.deepEqual(keys.sort(), [...PAGE_MEMBERS].sort());
});
