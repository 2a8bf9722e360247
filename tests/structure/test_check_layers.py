#!/usr/bin/env python3
"""scripts/check-layers.py on small trees: what it lets through and what it names."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers.py")

# low <- mid <- high (high in a folder of another name); side stands beside mid on low.
LAYERS = """
qm_add_layer(low DEPS Qt6::Core)
qm_add_layer(mid DEPS qm_low)
qm_add_layer(side
             DEPS qm_low Qt6::Gui)  # over two lines
# qm_add_layer(ghost DEPS qm_high) is only a comment
qm_add_layer(high DIR top/high DEPS qm_mid)
qm_add_layer(top DEPS qm_high)
"""

CASES = [
    # name, {file: text}, exceptions, expected status, expected words in the output
    ("down and through the layers below is fine",
     {"src/top/high/H.cpp": '#include "mid/M.h"\n#include "low/L.h"\n#include "top/high/H.h"\n',
      "src/mid/M.h": '#pragma once\n#include "low/L.h"\n#include <vector>\n#include "Local.h"\n',
      "src/top/T.cpp": '#include "top/high/H.h"\n#include "low/L.h"\n'},
     None, 0, ["every include of src/ stays within its layer or goes down"]),
    ("up one layer is named with its line",
     {"src/low/L.cpp": '#include "low/L.h"\n#include "mid/M.h"\n'},
     None, 1, ['src/low/L.cpp:2: #include "mid/M.h": layer low may not include layer mid']),
    ("sideways is refused",
     {"src/side/S.h": '#pragma once\n#include <vector>\n  #  include <mid/M.h>\n'},
     None, 1, ['src/side/S.h:3: #include "mid/M.h": layer side may not include layer mid']),
    ("a layer in a sub-folder of another is its own",
     {"src/top/high/H.cpp": '#include "top/T.h"\n'},
     None, 1, ['src/top/high/H.cpp:1: #include "top/T.h": layer high may not include layer top']),
    ("a path from the file's folder counts as the header it reaches",
     {"src/low/L.cpp": '#include "../mid/M.h"\n#include "./L.h"\n#include "../low/L.h"\n'},
     None, 1, ['src/low/L.cpp:1: #include "../mid/M.h": layer low may not include layer mid']),
    ("a comment does not make a layer",
     {"src/low/L.cpp": '#include "ghost/G.h"\n', "src/ghost/G.h": "#pragma once\n"},
     None, 1, ["src/ghost/G.h: is in no layer"]),
    ("a listed exception passes, the others still fail",
     {"src/low/L.cpp": '#include "mid/M.h"\n#include "high/H.h"\n#include "top/high/H.h"\n'},
     "# known\nsrc/low/L.cpp mid/M.h\n", 1,
     ['src/low/L.cpp:3: #include "top/high/H.h": layer low may not include layer high']),
    ("every upward include listed passes",
     {"src/low/L.cpp": '#include "mid/M.h"\n'},
     "src/low/L.cpp mid/M.h\n", 0, ["1 known exception(s)"]),
    ("an exception that no longer occurs fails until removed",
     {"src/low/L.cpp": '#include "low/L.h"\n'},
     "\nsrc/low/L.cpp mid/M.h\n", 1, ["layer-exceptions.txt:2: src/low/L.cpp no longer includes mid/M.h"]),
]


def run(files, exceptions):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
            f.write(LAYERS)
        for path, text in files.items():
            full = os.path.normpath(os.path.join(root, path))
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        if exceptions is not None:
            os.makedirs(os.path.join(root, "scripts"), exist_ok=True)
            with open(os.path.join(root, "scripts", "layer-exceptions.txt"), "w") as f:
                f.write(exceptions)
        done = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for name, files, exceptions, status, words in CASES:
            with self.subTest(name):
                code, output = run(files, exceptions)
                self.assertEqual(code, status, output)
                for word in words:
                    self.assertIn(word, output)

    def test_only_the_offending_includes_are_named(self):
        code, output = run({"src/low/L.cpp": '#include "low/A.h"\n#include "mid/M.h"\n#include "low/B.h"\n'},
                           None)
        self.assertEqual(code, 1)
        named = [line for line in output.splitlines() if "may not include" in line]
        self.assertEqual(named, ['  src/low/L.cpp:2: #include "mid/M.h": layer low may not include layer mid'])


if __name__ == "__main__":
    unittest.main()
