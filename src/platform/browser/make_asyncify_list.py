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

usage: make_asyncify_list.py WASM_DIS MODULE.wasm OUTPUT_LIST SOURCE...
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


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__.strip().splitlines()[-1])
    wasm_dis, module, output = sys.argv[1:4]
    text = subprocess.run([wasm_dis, module], check=True, capture_output=True, text=True).stdout
    functions, table, imports = read_module(text)
    page_waits = async_js_names(sys.argv[4:])
    missing = page_waits - imports
    if missing:
        sys.exit("make_asyncify_list.py: the module imports no %s" % ", ".join(sorted(missing)))
    waits = waiting_functions(functions, table, imports & (page_waits | EMSCRIPTEN_WAITS))
    if "main" not in waits:
        sys.exit("make_asyncify_list.py: main cannot wait: the module was read wrongly")
    with open(output, "w", encoding="utf-8") as listing:
        listing.write("".join(unescape(name) + "\n" for name in waits))


if __name__ == "__main__":
    main()
