#!/usr/bin/env python3
"""scripts/state-fields run on small source trees written here: a tree whose fields are all read and
written passes silently, and a field the program writes but never reads, or reads but never writes,
is named. Reads and writes in the tests do not count.

    state_fields_test.py <source root>
"""

import importlib.machinery
import importlib.util
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(sys.argv[1]) / "scripts" / "state-fields"


def checked_records() -> list[tuple[str, str]]:
    loader = importlib.machinery.SourceFileLoader("state_fields", str(CHECK))
    spec = importlib.util.spec_from_loader("state_fields", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module.RECORDS


# Every checked record gets a header with one field that the program both reads and writes, named
# after the record so that no two records share a name; the cases add their own fields to App and
# GameHud.
def write_tree(root: pathlib.Path, app_fields: str, hud_fields: str, program: str, tests: str) -> None:
    uses = []
    for header, record in checked_records():
        extra = {"App": app_fields, "GameHud": hud_fields}.get(record, "")
        kept = record.lower() + "_kept"
        path = root / header
        path.parent.mkdir(parents=True, exist_ok=True)
        with path.open("a", encoding="utf-8") as out:
            out.write(f"struct {record} {{\n  int {kept} = 0;\n{extra}}};\n\n")
        uses.append(f"  state.{kept} = 1;\n  total += state.{kept};\n")
    (root / "app").mkdir(exist_ok=True)
    (root / "app" / "uses.cpp").write_text(
        "int use_all(Any& state) {\n  int total = 0;\n" + "".join(uses) + "  return total;\n}\n" + program,
        encoding="utf-8",
    )
    (root / "tests").mkdir(exist_ok=True)
    (root / "tests" / "uses_test.cpp").write_text(tests, encoding="utf-8")


CASES = [
    # (name, App fields, GameHud fields, program code, test code, expected lines)
    (
        "every field read and written",
        "  bool banner_shown = false;\n",
        "  int shown_rows = 0;\n",
        "void frame(App& app, GameHud& hud) {\n"
        "  app.banner_shown = hud.shown_rows > 2;\n"
        "  if (app.banner_shown) hud.shown_rows = 0;\n}\n",
        "",
        [],
    ),
    (
        "a field written and never read",
        "  bool banner_shown = false;\n",
        "",
        "void frame(App& app) {\n  app.banner_shown = true;\n}\n",
        "",
        ["App::banner_shown: written, never read"],
    ),
    (
        "a field read and never written",
        "",
        "  int shown_rows;\n",
        "int rows(const GameHud& hud) {\n  return hud.shown_rows + 1;\n}\n",
        "",
        ["GameHud::shown_rows: read, never written"],
    ),
    (
        "the tests' reads and writes do not count",
        "  bool banner_shown = false;\n",
        "  int shown_rows;\n",
        "void frame(App& app, const GameHud& hud) {\n"
        "  app.banner_shown = true;\n"
        "  if (hud.shown_rows > 1) return;\n}\n",
        "TEST(Banner, shown) {\n  EXPECT_TRUE(app.banner_shown);\n  hud.shown_rows = 3;\n}\n",
        ["App::banner_shown: written, never read", "GameHud::shown_rows: read, never written"],
    ),
]


def main() -> int:
    failures = 0
    for name, app_fields, hud_fields, program, tests, expected in CASES:
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            write_tree(root, app_fields, hud_fields, program, tests)
            run = subprocess.run(
                [sys.executable, str(CHECK), str(root)], capture_output=True, text=True, check=False
            )
        lines = run.stdout.splitlines()
        want_code = 1 if expected else 0
        if sorted(lines) != sorted(expected) or run.returncode != want_code or run.stderr:
            failures += 1
            print(f"{name}: expected {expected} (exit {want_code}), got {lines} (exit {run.returncode})")
            if run.stderr:
                print(run.stderr)
        else:
            print(f"{name}: ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
