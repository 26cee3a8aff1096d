#!/usr/bin/env python3
"""Writes the list of the game's functions that can wait, for Asyncify's only-list: the build
instruments those alone, where Asyncify by itself would instrument every function that makes an
indirect call (most of the module, twice the code).

A function can wait when it calls a page function that waits (an EM_ASYNC_JS of the browser's
sources, or one of Emscripten's own), or calls a function that can wait, or makes an indirect
call that can reach one. WebAssembly traps an indirect call whose callee's type is not the call's
own, so an indirect call can reach only the functions of the table of its type: one of that type
that can wait makes every indirect call of that type a call that can wait. Read from the module
as the build links it before Asyncify, its functions named (wasm-dis of a link with
--profiling-funcs), so the names are the ones the optimiser keeps.

WebAssembly's types are coarse (every pointer and int is an i32), so that rule alone takes calls
for waiting that cannot be: Console::Put's call of the device's Wrote(OutputEvent) has the type
of Delay(int). The same link's LLVM IR, after link-time optimisation (--ir: llvm-dis and
llvm-cxxfilt of its .precodegen.bc), tells them apart: the same rule over the IR's function
types, where a pointer is a pointer to its type, names a function that can wait only where the
module's rule names it too, and the list holds the functions both name (each rule names all
that can wait, so both together do). A C++ function's indirect call may be a virtual one, whose
callee takes its own class where the call passes the base class: there the object's parameter
(the first, or the second after a returned aggregate's place, sret) is any pointer; a C
function's indirect calls (the C library's) take their types exactly.

usage: make_asyncify_list.py WASM_DIS MODULE.wasm OUTPUT_LIST [--ir LLVM_DIS LLVM_CXXFILT
       LINK.precodegen.bc] SOURCE...
"""

import re
import subprocess
import sys

# Emscripten's own functions that wait (its DEFAULT_ASYNCIFY_IMPORTS), should the game call one.
EMSCRIPTEN_WAITS = {
    "emscripten_sleep", "emscripten_wget", "emscripten_wget_data", "emscripten_idb_load",
    "emscripten_idb_store", "emscripten_idb_delete", "emscripten_idb_exists", "emscripten_idb_load_blob",
    "emscripten_idb_store_blob", "SDL_Delay", "emscripten_scan_registers", "emscripten_lazy_load_code",
    "emscripten_fiber_swap", "fd_sync", "__wasi_fd_sync", "_emval_await", "_dlopen_js",
}

FUNCTION = re.compile(r"^ \(func \$(\S+)((?: \(param \$\S+ \w+\))*)((?: \(result \w+\))*)\n(.*?)(?=^ \(|\Z)",
                      re.S | re.M)
IMPORT = re.compile(r'^ \(import "[^"]*" "[^"]*" \(func \$(\S+)', re.M)
DIRECT_CALL = re.compile(r"\((?:return_)?call \$([^\s)]+)")
INDIRECT_CALL = re.compile(r"\((?:return_)?call_indirect (?:\$\S+ )?\(type \$([^\s)]+)\)")
TABLE = re.compile(r"^ \(elem \([^)]*\)((?: \$\S+)*)\)$", re.M)
ASYNC_JS = re.compile(r"\bEM_ASYNC_JS\s*\(\s*[^,]+,\s*(\w+)\s*,")


def type_name(params, results):
    """The type's name as wasm-dis writes it: i32_i32_=>_i32, none_=>_none."""
    def names(kinds):
        return "_".join(kinds) if kinds else "none"
    return names(params) + "_=>_" + names(results)


def read_module(text):
    """{name: (type, direct callees, indirect call types)}, the table's functions, the imports."""
    functions = {}
    for found in FUNCTION.finditer(text):
        name, params, results, body = found.groups()
        kind = type_name(re.findall(r"\(param \$\S+ (\w+)\)", params), re.findall(r"\(result (\w+)\)", results))
        functions[name] = (kind, set(DIRECT_CALL.findall(body)), set(INDIRECT_CALL.findall(body)))
    table = set()
    for found in TABLE.finditer(text):
        table.update(re.findall(r"\$(\S+)", found.group(1)))
    return functions, table, set(IMPORT.findall(text))


def waiting_functions(functions, table, waiting_imports):
    """Every function that can wait, the imports left out."""
    waits = set(waiting_imports)
    changed = True
    while changed:
        changed = False
        waiting_types = {functions[name][0] for name in waits & table if name in functions}
        for name, (_, callees, indirect_types) in functions.items():
            if name not in waits and (callees & waits or indirect_types & waiting_types):
                waits.add(name)
                changed = True
    return sorted(waits - set(waiting_imports))


def unescape(name):
    """The name as Asyncify's lists spell it: wasm-dis writes some characters as \\xx."""
    return re.sub(r"\\([0-9a-f]{2})", lambda found: chr(int(found.group(1), 16)), name)


def async_js_names(sources):
    names = set()
    for path in sources:
        with open(path, encoding="utf-8") as source:
            names.update(ASYNC_JS.findall(source.read()))
    return names


# The LLVM IR's tokens: names (%x, @x, quoted), words, numbers, punctuation.
IR_TOKEN = re.compile(r'''[%@](?:"[^"]*"|[-\w.$]+)|"[^"]*"|\.\.\.|[-\w.$]+|[(){}\[\]<>,*=!#]''')
# What may stand between "define", "declare" or "call" and the function's type.
IR_WORDS = {
    "tail", "musttail", "notail", "internal", "private", "external", "linkonce", "linkonce_odr", "weak", "weak_odr",
    "common", "appending", "extern_weak", "available_externally", "default", "hidden", "protected", "dllimport",
    "dllexport", "dso_local", "dso_preemptable", "fastcc", "ccc", "coldcc", "noundef", "zeroext", "signext",
    "inreg", "noalias", "nonnull", "local_unnamed_addr", "unnamed_addr", "nnan", "ninf", "nsz", "arcp", "contract",
    "afn", "reassoc", "fast",
}
IR_WORDS_WITH_VALUE = {"align", "dereferenceable", "dereferenceable_or_null", "addrspace", "cc"}
CLOSING = {"(": ")", "[": "]", "{": "}", "<": ">"}


def ir_type(tokens, at):
    """The type at tokens[at], as a kind ("p:T" a pointer to T, a first-class type's name, "s" an
    aggregate, "f" a function), where it ends, and a function type's result's kind."""
    first = tokens[at]
    if first in ("{", "[", "<"):
        depth, end = 0, at
        while True:
            depth += 1 if tokens[end] in CLOSING else -1 if tokens[end] in CLOSING.values() else 0
            end += 1
            if depth == 0:
                break
        kind, spelled = "s", " ".join(tokens[at:end])
    else:
        kind, spelled, end = first, first, at + 1
    result = None
    while end < len(tokens):
        if tokens[end] == "*":
            kind, spelled, end = "p:" + spelled, spelled + "*", end + 1
        elif tokens[end] == "addrspace":
            end += 4
        elif tokens[end] == "(":  # a function type; its pointer follows
            depth = 0
            while True:
                depth += {"(": 1, ")": -1}.get(tokens[end], 0)
                end += 1
                if depth == 0:
                    break
            result, kind, spelled = kind, "f", "f"
        else:
            break
    return kind, end, result


def ir_skip_words(tokens, at):
    while at < len(tokens):
        if tokens[at] == "!":  # metadata: !dbg !N
            at += 2
        elif tokens[at] in IR_WORDS:
            at += 1
        elif tokens[at] in IR_WORDS_WITH_VALUE:
            at += 2 if tokens[at + 1] != "(" else 4
        else:
            break
    return at


def ir_arguments(tokens, at):
    """The kinds of the parenthesised arguments or parameters at tokens[at]: a returned
    aggregate's place marked "sret:"; and where they end."""
    kinds = []
    at += 1
    while tokens[at] != ")":
        if tokens[at] == "...":
            kinds.append("...")
            at += 1
        else:
            kind, at, _ = ir_type(tokens, at)
            kinds.append(kind)
        depth = 0
        while depth or tokens[at] not in (",", ")"):
            if depth == 0 and tokens[at] == "sret":
                kinds[-1] = "sret:" + kinds[-1]
            depth += 1 if tokens[at] in CLOSING else -1 if tokens[at] in CLOSING.values() else 0
            at += 1
        if tokens[at] == ",":
            at += 1
    return kinds, at + 1


def ir_signature(tokens, at):
    """From after "define", "declare" or "call": ((result, parameters), the callee's token)."""
    at = ir_skip_words(tokens, at)
    result, end, returned = ir_type(tokens, at)
    if result == "f":  # a call with its function type written whole (a varargs callee's)
        result = returned
    callee = tokens[end]
    if callee == "bitcast":  # a direct call to a function of another type: bitcast (T* @f to U*)
        inner = next(index for index in range(end, len(tokens)) if tokens[index].startswith("@"))
        depth = 0
        while True:
            depth += {"(": 1, ")": -1}.get(tokens[end + 1], 0)
            end += 1
            if depth == 0:
                break
        callee = tokens[inner]
    kinds, _ = ir_arguments(tokens, end + 1)
    return (result, tuple(kinds)), callee


def read_ir(text):
    """{name: (signature, direct callees, indirect calls' signatures)} of the functions defined,
    the signatures of those declared, and the names used other than as a call's callee."""
    functions, declared, taken = {}, {}, set()
    current = None
    for line in text.split("\n"):
        tokens = IR_TOKEN.findall(line)
        if line.startswith(("define ", "declare ")):
            signature, name = ir_signature(tokens, 1)
            if line.startswith("define "):
                current = functions[name] = (signature, set(), set())
            else:
                declared[name] = signature
            continue
        if line.startswith("}"):
            current = None
            continue
        callee = None
        if current is not None and "call" in tokens:
            signature, callee = ir_signature(tokens, tokens.index("call") + 1)
            if callee.startswith("%"):
                current[2].add(signature)
            else:
                current[1].add(callee)
        taken.update(token for token in tokens if token.startswith("@") and token != callee)
    return functions, declared, taken


def any_object(signature):
    """The signature with its object's parameter any pointer, as a virtual call's callee has it."""
    result, kinds = signature
    at = 1 if kinds and kinds[0].startswith("sret:") else 0
    if len(kinds) > at and kinds[at].startswith("p:"):
        kinds = kinds[:at] + ("p",) + kinds[at + 1:]
    return result, kinds


def ir_waiting_functions(functions, declared, taken, waiting_imports):
    """Every function of the IR that can wait, by its mangled name."""
    def is_cxx(name):
        return name.lstrip("@").strip('"').startswith("_Z")
    signatures = {**declared, **{name: entry[0] for name, entry in functions.items()}}
    waits = {"@" + name for name in waiting_imports}
    changed = True
    while changed:
        changed = False
        exact = {signatures[name] for name in waits & taken if name in signatures}
        loose = {any_object(signature) for signature in exact}
        for name, (_, callees, indirect) in functions.items():
            if name in waits:
                continue
            reached = {any_object(signature) for signature in indirect} & loose if is_cxx(name) else indirect & exact
            if callees & waits or reached:
                waits.add(name)
                changed = True
    return {name.lstrip("@").strip('"') for name in waits - {"@" + name for name in waiting_imports}}


def demangled(cxxfilt, names):
    names = sorted(names)
    shown = subprocess.run([cxxfilt], input="".join(name + "\n" for name in names), check=True,
                           capture_output=True, text=True).stdout.split("\n")
    return dict(zip(names, shown))


def main():
    arguments = sys.argv[1:]
    ir = None
    if len(arguments) > 4 and arguments[3] == "--ir":
        ir = arguments[4:7]
        arguments = arguments[:3] + arguments[7:]
    if len(arguments) < 4:
        sys.exit(__doc__.strip().splitlines()[-2])
    wasm_dis, module, output = arguments[:3]
    text = subprocess.run([wasm_dis, module], check=True, capture_output=True, text=True).stdout
    functions, table, imports = read_module(text)
    page_waits = async_js_names(arguments[3:])
    missing = page_waits - imports
    if missing:
        sys.exit("make_asyncify_list.py: the module imports no %s" % ", ".join(sorted(missing)))
    waiting_imports = imports & (page_waits | EMSCRIPTEN_WAITS)
    waits = [unescape(name) for name in waiting_functions(functions, table, waiting_imports)]
    if ir:
        llvm_dis, cxxfilt, bitcode = ir
        ir_text = subprocess.run([llvm_dis, bitcode, "-o", "-"], check=True, capture_output=True, text=True).stdout
        ir_functions, declared, taken = read_ir(ir_text)
        if not ir_functions:
            sys.exit("make_asyncify_list.py: no function in %s: the IR was read wrongly" % bitcode)
        names = demangled(cxxfilt, {name.lstrip("@").strip('"') for name in ir_functions})
        in_ir = set(names.values())
        ir_waits = {names[name] for name in ir_waiting_functions(ir_functions, declared, taken, waiting_imports)}
        # A function the IR does not define (none of the game's) keeps the module's verdict.
        waits = [name for name in waits if name in ir_waits or name not in in_ir]
    if "main" not in waits:
        sys.exit("make_asyncify_list.py: main cannot wait: the module was read wrongly")
    with open(output, "w", encoding="utf-8") as listing:
        listing.write("".join(name + "\n" for name in waits))


if __name__ == "__main__":
    main()
