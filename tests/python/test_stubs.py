# SPDX-License-Identifier: MIT
"""The type stubs name what the module has, no more and no less."""
import ast
import pathlib

import pytest

import pixelwall
from pixelwall import _pixelwall

STUBS = pathlib.Path(pixelwall.__file__).parent
SPECIAL = {"__init__", "__enter__", "__exit__", "__len__"}
ALIASES = {"ObsType", "Info"}  # names the stubs make for themselves


def stubbed(path):
    """The stub's public names, and each class's members."""
    names, classes = set(), {}
    for node in ast.parse(path.read_text()).body:
        if isinstance(node, ast.ClassDef):
            members = set()
            for n in node.body:
                if isinstance(n, ast.FunctionDef):
                    members.add(n.name)
                elif isinstance(n, ast.AnnAssign):
                    members.add(n.target.id)
                elif isinstance(n, ast.Assign):
                    members.update(t.id for t in n.targets)
            classes[node.name] = members
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
        elif isinstance(node, ast.ImportFrom) and node.level > 0:  # the package's own names
            names.update(a.asname or a.name for a in node.names)
    return names - ALIASES, classes


@pytest.mark.parametrize("module,stub", [(_pixelwall, "_pixelwall.pyi"), (pixelwall, "__init__.pyi")])
def test_the_stubs_match_the_module(module, stub):
    names, classes = stubbed(STUBS / stub)
    public = {n for n in vars(module) if not n.startswith("_") and not
              (isinstance(vars(module)[n], type(pathlib)) and n in ("enum", "gym", "_pixelwall"))}
    assert names | set(classes) == public | {"__version__"}
    for name, members in classes.items():
        cls = getattr(module, name)
        if issubclass(cls, pixelwall.Action):  # an enum: its members, not IntEnum's methods
            runtime = set(cls.__members__)
        else:
            runtime = {m for m in dir(cls) if not m.startswith("_") or m in SPECIAL}
        assert members == runtime, name
