#!/usr/bin/env python3
"""scripts/check_layers.py on small trees: what it lets through and what it stops."""
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import check_layers  # noqa: E402


def tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


# (file, its include, stopped?)
CASES = [
    ("engine/core/a.cpp", '#include "engine/core/b.h"', False),
    ("engine/core/a.cpp", "#include <SDL.h>", False),
    ("engine/core/a.cpp", '#include "framework/core/define.h"', True),
    ("engine/core/a.cpp", '#include "proto/messages.h"', True),
    ("engine/core/a.cpp", "#include <data/codec/varint.h>", True),
    ("engine/core/a.cpp", '#include "b.h"', True),
    ("data/tables/a.cpp", '#include "proto/reference.msg.h"', False),
    ("data/tables/a.cpp", '  #  include "framework/core/mdebug.h"', True),
    ("data/tables/a.h", '#include "player/player_system.h"', True),
    ("framework/ui/a.cpp", '#include "data/tables/global_config.h"', False),
    ("framework/ui/a.cpp", '#include "player/player_system.h"', True),
    ("framework/ui/a.cpp", '#include "protocol/proto_id.h"', True),
    ("framework/ui/a.cpp", '#include "battle/battle_system.h"', True),
    ("framework/ui/a.cpp", '#include "screens/login/login_panel.h"', True),
    ("framework/ui/a.cpp", '#include "app/options.h"', True),
    ("protocol/a.cpp", '#include "player/player_system.h"', False),
    ("player/a.cpp", '#include "protocol/http_game_network.h"', False),
    ("screens/a.cpp", '#include "app/options.h"', True),
    ("app/main.cpp", '#include "framework/core/global.h"', False),
    ("game_library.cpp", '#include "app/options.h"', True),
]


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for rel, line, stopped in CASES:
            with self.subTest(file=rel, include=line), tempfile.TemporaryDirectory() as src:
                tree(src, {rel: "// one include\n" + line + "\n", "engine/keep.h": ""})
                problems = check_layers.check(src, {})
                if stopped:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertTrue(problems[0].startswith(f"src/{rel}:2: "), problems)
                else:
                    self.assertEqual(problems, [])

    def test_allow_list_lets_one_pair_through_and_fails_when_stale(self):
        with tempfile.TemporaryDirectory() as src:
            tree(src, {
                "framework/startup/u.cpp": '#include "player/player_system.h"\n',
                "framework/popups/p.cpp": '#include "player/player_system.h"\n',
            })
            allow_path = os.path.join(src, "layers.allow")
            with open(allow_path, "w") as f:
                f.write("# why\nframework/startup/u.cpp player/player_system.h  # the last step\n"
                        "framework/ui/gone.cpp player/player_system.h\n")
            problems = check_layers.check(src, check_layers.read_allow(allow_path))
            self.assertEqual(len(problems), 2, problems)
            self.assertTrue(problems[0].startswith("src/framework/popups/p.cpp:1: includes player/"), problems)
            self.assertIn("layers.allow:3: src/framework/ui/gone.cpp no longer includes", problems[1])

    def test_a_new_folder_needs_a_place(self):
        with tempfile.TemporaryDirectory() as src:
            tree(src, {"tools2/a.cpp": '#include "app/options.h"\n'})
            problems = check_layers.check(src, {})
            self.assertEqual(len(problems), 1, problems)
            self.assertIn("src/tools2: a folder with no place", problems[0])

    def test_exit_status_on_the_command_line(self):
        with tempfile.TemporaryDirectory() as src:
            tree(src, {"data/a.cpp": '#include "framework/core/define.h"\n'})
            empty = os.path.join(src, "none.allow")
            self.assertEqual(check_layers.main(["check_layers.py", src, empty]), 1)
            os.remove(os.path.join(src, "data/a.cpp"))
            self.assertEqual(check_layers.main(["check_layers.py", src, empty]), 0)


if __name__ == "__main__":
    unittest.main()
