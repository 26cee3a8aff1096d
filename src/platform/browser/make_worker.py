#!/usr/bin/env python3
"""Writes the page's service worker for one build: the worker's source with the build's hash and
each file's SHA-256 written in.

The build's hash covers the worker's own source and every file the worker keeps, by name and
content, so any change to any of them names a new cache, and the browser, finding the worker's
bytes changed, fetches the new build whole beside the old one.

usage: make_worker.py WORKER_SOURCE PAGE_FOLDER OUTPUT_JS FILE...
"""

import hashlib
import json
import os
import sys

PLACEHOLDER = 'const BUILD = { hash: "", files: {} };'
HASH_DIGITS = 20


def file_digests(folder, names):
    digests = {}
    for name in sorted(names):
        with open(os.path.join(folder, name), "rb") as file:
            digests[name] = hashlib.sha256(file.read()).hexdigest()
    return digests


def build_hash(source, digests):
    whole = hashlib.sha256(source.encode("utf-8"))
    for name, digest in digests.items():
        whole.update(("\n%s %s" % (name, digest)).encode("utf-8"))
    return whole.hexdigest()[:HASH_DIGITS]


def worker_text(source, digests):
    if source.count(PLACEHOLDER) != 1:
        sys.exit("the worker's source must hold the line %r once" % PLACEHOLDER)
    build = {"hash": build_hash(source, digests), "files": digests}
    return source.replace(PLACEHOLDER, "const BUILD = %s;" % json.dumps(build, indent=1))


def main():
    source_path, folder, output_path = sys.argv[1:4]
    names = sys.argv[4:]
    if not names or "worker.js" in names:
        sys.exit("name the build's files, the worker itself left out")
    with open(source_path, encoding="utf-8") as source:
        text = worker_text(source.read(), file_digests(folder, names))
    with open(output_path, "w", encoding="utf-8") as output:
        output.write(text)


if __name__ == "__main__":
    main()
