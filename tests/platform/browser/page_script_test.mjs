// The built page's script runs the page's modules in strict mode: the bundle of them is the last
// statement of crisis.js, a function whose body opens with "use strict" (a directive anywhere
// else, after the compiled game's loader, would do nothing). The script is minified, so its
// spacing is none of the test's business.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import test from "node:test";

const require = createRequire(import.meta.url);

function parser() {
  try {
    return require("acorn");
  } catch (error) {
    throw new Error("acorn is missing: apt-get install node-acorn (tools/install-deps --web)");
  }
}

test("the page's modules run in strict mode", () => {
  const path = process.env.CRISIS_PAGE_SCRIPT;
  assert.ok(path, "CRISIS_PAGE_SCRIPT names the built crisis.js");
  const source = readFileSync(path, "utf8");
  const program = parser().parse(source, { ecmaVersion: "latest", sourceType: "script" });
  const last = program.body[program.body.length - 1];
  assert.equal(last.type, "ExpressionStatement");
  // The minifier may join the statements before it (a, b, call) or turn the call into !call.
  let call = last.expression;
  if (call.type === "SequenceExpression") call = call.expressions[call.expressions.length - 1];
  if (call.type === "UnaryExpression") call = call.argument;
  assert.equal(call.type, "CallExpression");
  const wrapper = call.callee;
  assert.equal(wrapper.type, "FunctionExpression");
  assert.equal(wrapper.body.body[0].directive, "use strict");
  assert.match(source.slice(wrapper.start, wrapper.end), /window\.crisis\s*=/);
});
