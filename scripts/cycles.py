#!/usr/bin/env python3
"""Lists the files of the tree that depend on each other both ways, through
an include or a call, directly or round a circle of several.

File A depends on file B when A includes B, or names a function or class
that a header A includes declares and B defines (not static, not in an
anonymous namespace; B includes that header or is its .cpp): a header
declaring what several files define (the panel's rows once, through one
shared header) ties A to each of them. Comments and strings are left out
first.

Prints each circle, the smallest first, with one edge of each step and why;
status 1 if there is any, 0 if none.

Usage: scripts/cycles.py [TOP]
"""
import os
import re
import sys

DIRS = ("src", "design", "panel", "cascade", "families", "target", "bench", "tests")
SOURCE = (".cpp", ".h")


def strip(text):
    """The text without comments, string and character literals."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: " " if m.group(0)[0] in "/" else '""', text)


def module(path):
    stem, _ = os.path.splitext(path)
    return stem


node = str  # each file a node of its own


def files(top):
    for d in DIRS:
        for root, _, names in os.walk(os.path.join(top, d)):
            for n in names:
                if n.endswith(SOURCE):
                    yield os.path.relpath(os.path.join(root, n), top)


DEFINITION = re.compile(r'^(?!static\b)(?![ \t])[\w:<>,*& \t]*?\b([A-Za-z_]\w*(?:::~?\w+)?)\s*\([^;{]*\)\s*(?:const\s*)?$',
                        re.M)
CLASS_NAME = re.compile(r'^(?:class|struct)\s+(\w+)\s*(?::[^{;]*)?\{', re.M)


def local_blanked(body):
    """body with what its anonymous namespaces hold blanked out."""
    out = []
    at = 0
    for m in re.finditer(r'\bnamespace\s*\{', body):
        if m.start() < at:
            continue
        depth, i = 1, m.end()
        while i < len(body) and depth:
            depth += {"{": 1, "}": -1}.get(body[i], 0)
            i += 1
        out.append(body[at:m.start()])
        out.append(re.sub(r'[^\n]', ' ', body[m.start():i]))
        at = i
    out.append(body[at:])
    return "".join(out)


def main(argv):
    top = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    paths = sorted(files(top))
    text = {}
    for p in paths:
        with open(os.path.join(top, p), errors="replace") as f:
            raw = f.read()
        text[p] = (raw, strip(raw))
    by_name = {}
    for p in paths:
        by_name.setdefault(os.path.basename(p), []).append(p)

    # What each .cpp defines for others: functions, and the classes whose
    # members it defines; what an anonymous namespace holds is its own.
    defined = {}
    own = {}  # file -> names it defines
    for p in paths:
        if not p.endswith(".cpp"):
            continue
        body = local_blanked(text[p][1])
        for m in DEFINITION.finditer(body):
            nxt = body[m.end():m.end() + 4].lstrip()
            if not nxt.startswith("{"):
                continue
            name = m.group(1)
            if name in ("main", "if", "for", "while", "switch", "return"):
                continue
            if "::" in name:
                name = name.split("::")[0]
            defined.setdefault(name, set()).add(p)
            own.setdefault(p, set()).add(name)

    def includes(p):
        """The headers p includes with quotes, resolved within the tree."""
        found = []
        for inc in re.findall(r'^\s*#\s*include\s+"([^"]+)"', text[p][0], re.M):
            base = os.path.basename(inc)
            here = os.path.normpath(os.path.join(os.path.dirname(p), inc))
            if here in text:
                found.append(here)
            elif base in by_name:
                found.extend(by_name[base])
        return found

    inc = {p: includes(p) for p in paths}
    # What a header declares: its functions and its classes.
    declares = {}
    for h in paths:
        if h.endswith(".h"):
            body = text[h][1]
            declares[h] = set(re.findall(r'\b([A-Za-z_]\w*)\s*\(', body)) | set(CLASS_NAME.findall(body))

    edges = {}  # file -> {file: why}
    for p in paths:
        words = set(re.findall(r'\b[A-Za-z_]\w*\b', text[p][1]))
        mine = own.get(p, set())
        for h in inc[p]:
            if h != p:
                edges.setdefault(p, {}).setdefault(h, "includes it")
            for name in (words & declares[h]) - mine:
                for d in defined.get(name, ()):
                    # Only a definition of what this header declares: one in a
                    # file that includes it, or of its own name.
                    if d != p and (h in inc[d] or module(d) == module(h)):
                        edges.setdefault(p, {}).setdefault(d, "uses %s (declared in %s)" % (name, h))

    # Strongly connected components (Tarjan), each a circle of modules.
    index, low, stack, on, comps = {}, {}, [], set(), []
    counter = [0]
    nodes = sorted(set(edges) | {b for a in edges for b in edges[a]})
    sys.setrecursionlimit(10000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                comps.append(sorted(comp))

    for v in nodes:
        if v not in index:
            visit(v)
    comps.sort(key=lambda c: (len(c), c))
    for comp in comps:
        print("circle of %d: %s" % (len(comp), ", ".join(comp)))
        inside = set(comp)
        for a in comp:
            for b, why in sorted(edges.get(a, {}).items()):
                if b in inside:
                    print("  %s -> %s: %s" % (a, b, why))
    if not comps:
        print("no two files depend on each other, directly or round a circle")
    return 1 if comps else 0


sys.exit(main(sys.argv))
