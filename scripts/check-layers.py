#!/usr/bin/env python3
"""Checks that every library under src/ includes only itself and the libraries it depends
on (directly or through them), as its CMakeLists.txt declares, and that no library below
src/ui includes or links QtWidgets.

usage: check-layers.py SRC_DIR QT_INCLUDE_DIRS   (QT_INCLUDE_DIRS: ';'-separated, one holding QtWidgets)
"""
import os
import re
import sys

LIBRARY = re.compile(r'tavren_library\(\s*(\w+)([^)]*)\)', re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def libraries(src):
    """folder (relative, '/'-separated) -> (name, direct dependencies, links)"""
    found = {}
    for root, _, files in os.walk(src):
        if 'CMakeLists.txt' not in files:
            continue
        with open(os.path.join(root, 'CMakeLists.txt')) as f:
            match = LIBRARY.search(f.read())
        if not match:
            continue
        words = match.group(2).split()
        depends, links, section = [], [], None
        for word in words:
            if word in ('DEPENDS', 'LINKS'):
                section = word
            elif section == 'DEPENDS':
                depends.append(word)
            elif section == 'LINKS':
                links.append(word)
        found[os.path.relpath(root, src).replace(os.sep, '/')] = (match.group(1), depends, links)
    return found


def reachable(name, direct):
    seen, stack = set(), [name]
    while stack:
        for dependency in direct.get(stack.pop(), []):
            if dependency not in seen:
                seen.add(dependency)
                stack.append(dependency)
    return seen


def main():
    src, qt_dirs = sys.argv[1], sys.argv[2].split(';')
    widgets = set()
    for directory in qt_dirs:
        candidate = directory if directory.endswith('QtWidgets') else os.path.join(directory, 'QtWidgets')
        if os.path.isdir(candidate):
            widgets.update(os.listdir(candidate))
    if not widgets:
        print('QtWidgets headers not found in', qt_dirs)
        return 1

    libs = libraries(src)
    direct = {name: depends for name, depends, _ in libs.values()}
    folder_of = {name: folder for folder, (name, _, _) in libs.items()}
    # Longest folder first, so that ui/kit wins over a plain ui.
    folders = sorted(libs, key=len, reverse=True)
    problems = []
    for folder, (name, _, links) in sorted(libs.items()):
        allowed = reachable(name, direct) | {name}
        below_ui = not folder.startswith('ui/')
        if below_ui and any('Widgets' in link for link in links):
            problems.append(f'{folder}/CMakeLists.txt links QtWidgets')
        for root, _, files in os.walk(os.path.join(src, folder)):
            for file in files:
                if not file.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(root, file)
                relative = os.path.relpath(path, src).replace(os.sep, '/')
                owner = next(f for f in folders if relative.startswith(f + '/'))
                if owner != folder:
                    continue  # a subfolder with a library of its own
                with open(path, errors='replace') as f:
                    text = f.read()
                for kind, header in INCLUDE.findall(text):
                    if kind == '<':
                        first = header.split('/')[0]
                        if below_ui and (first == 'QtWidgets' or header in widgets):
                            problems.append(f'{relative} includes <{header}> (QtWidgets) below the windows')
                        continue
                    target = next((f for f in folders if header.startswith(f + '/')), None)
                    if target is None:
                        continue  # a file beside it, or outside src
                    if libs[target][0] not in allowed:
                        problems.append(f'{relative} includes "{header}": {name} does not depend on '
                                        f'{libs[target][0]} ({folder_of[libs[target][0]]})')
    for problem in problems:
        print(problem)
    print(f'{len(libs)} libraries checked, {len(problems)} problem(s)')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
