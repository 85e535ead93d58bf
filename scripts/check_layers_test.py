#!/usr/bin/env python3
"""Self-test of check_layers.py: tiny trees with one wrong include each must fail, naming file:line."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402
from check_fixture import run_on_tree  # noqa: E402


class LayerCheckTest(unittest.TestCase):
    def run_check(self, files):
        """Runs the check over files {path: text}; returns (status, lines)."""
        return run_on_tree(check_layers.main, "check_layers.py", files)

    # A sound tree: each folder includes itself and lower folders only.
    GOOD = {
        "host/window.h": "#pragma once\n#include <SDL.h>\n",
        "ovgl/file_system.h": '#pragma once\n#include "host/window.h"\n',
        "blit/surface.h": '#pragma once\n#include "ovgl/file_system.h"\n',
        "platform/log.h": '#pragma once\n#include "blit/surface.h"\n',
        "world/city.h": '#pragma once\n#include "platform/log.h"\n#include "world/rules/tax.h"\n',
        "world/rules/tax.h": "#pragma once\n#include <cstdint>\n",
        "world/tests/world_fixture.h": '#pragma once\n#include "world/city.h"\n',
        "game/game.h": '#pragma once\n#include "world/city.h"\n',
        "game/tests/game_test.cpp": '#include "world/tests/world_fixture.h"\n#include "tools/pack/pack_writer.h"\n',
        "ui/sprite.h": '#pragma once\n#include "game/game.h"\n',
        "sound/music.cpp": '#include "ui/sprite.h"\n#include <vorbis/vorbisfile.h>\n#include "sound/music.h"\n',
        "sound/music.h": "#pragma once\n",
        # The subsystems, each over the one below it.
        "event/script.h": '#pragma once\n#include "sound/music.h"\n',
        "info/list.h": '#pragma once\n#include "event/script.h"\n',
        "battle/sim/unit.h": '#pragma once\n#include "info/list.h"\n',
        "battle/stage/council.h": '#pragma once\n#include "battle/sim/unit.h"\n',
        "battle/tests/battle_test.cpp": '#include "battle/stage/council.h"\n#include "battle/sim/unit.h"\n',
        "strategy/commands/order.h": '#pragma once\n#include "battle/stage/council.h"\n',
        "strategy/ai/plan.h": '#pragma once\n#include "strategy/commands/order.h"\n',
        "strategy/screen/map.h": '#pragma once\n#include "strategy/commands/order.h"\n',
        "strategy/tests/map_test.cpp": '#include "strategy/screen/map.h"\n',
        "frontend/title.h": '#pragma once\n#include "strategy/screen/map.h"\n',
        "online/scenes/lobby.h": '#pragma once\n#include "frontend/title.h"\n',
        "frontend/movie/movie_player.cpp": "#include <libavcodec/avcodec.h>\n",
        "app/main.cpp": '#include "online/scenes/lobby.h"\n#include "ui/sprite.h"\n',
        "tools/pack/pack_writer.h": "#pragma once\n#include <unistd.h>\n",
        "bench/city_bench.cpp": '#include <sys/mman.h>\n#include "world/city.h"\n',
        "world/notes.cpp": '// #include "ui/sprite.h" in a comment is no include\n/*\n#include "game/game.h"\n*/\n',
    }

    def test_sound_tree_passes(self):
        status, lines = self.run_check(self.GOOD)
        self.assertEqual(status, 0, lines)

    def test_each_wrong_include_fails_naming_file_and_line(self):
        cases = [
            # (file, text, expected start of the error line)
            ("world/rules/notice.cpp", '#include <cstdio>\n#include "ui/sprite.h"\n',
             "world/rules/notice.cpp:2: #include \"ui/sprite.h\": ui/ is above world/"),
            ("platform/resources/picture.cpp", '#include "game/game.h"\n',
             "platform/resources/picture.cpp:1: #include \"game/game.h\""),
            ("ovgl/stream.cpp", '\n\n#include "blit/surface.h"\n', "ovgl/stream.cpp:3:"),
            ("host/clock.cpp", '#include "ovgl/file_system.h"\n', "host/clock.cpp:1:"),
            ("game/new_game.cpp", '#include "sound/music.h"\n', "game/new_game.cpp:1:"),
            ("world/tests/city_test.cpp", '#include "game/game.h"\n', "world/tests/city_test.cpp:1:"),
            ("ui/window.cpp", "#include <unistd.h>\n", "ui/window.cpp:1: #include <unistd.h>: system header"),
            ("game/net.cpp", "  #  include <sys/socket.h>\n", "game/net.cpp:1:"),
            ("world/sdl.cpp", "#include <SDL2/SDL.h>\n", "world/sdl.cpp:1:"),
            ("ui/crypt.cpp", "#include <openssl/evp.h>\n", "ui/crypt.cpp:1:"),
            ("online/http.cpp", "#include <curl/curl.h>\n", "online/http.cpp:1:"),
            ("ui/voice.cpp", "#include <vorbis/vorbisfile.h>\n", "ui/voice.cpp:1:"),
            ("sound/video.cpp", "#include <libavformat/avformat.h>\n", "sound/video.cpp:1:"),
            ("game/worker.cpp", "#include <pthread.h>\n", "game/worker.cpp:1:"),
            ("world/city.cpp", '#include "tests/world_fixture.h"\n',
             "world/city.cpp:1: #include \"tests/world_fixture.h\": a tests/"),
            ("game/pack.cpp", '#include "tools/pack/pack_writer.h"\n', "game/pack.cpp:1:"),
            ("newfolder/x.cpp", "#include <cstdint>\n", "newfolder/x.cpp:1: folder newfolder/"),
            # One upward include per rank of the subsystems.
            ("ui/sound_button.cpp", '#include "sound/music.h"\n',
             "ui/sound_button.cpp:1: #include \"sound/music.h\": sound/ is above ui/"),
            ("sound/cue.cpp", '#include "event/script.h"\n',
             "sound/cue.cpp:1: #include \"event/script.h\": event/ is above sound/"),
            ("event/show.cpp", '#include "info/list.h"\n',
             "event/show.cpp:1: #include \"info/list.h\": info/ is above event/"),
            ("info/units.cpp", '#include "battle/sim/unit.h"\n',
             "info/units.cpp:1: #include \"battle/sim/unit.h\": battle/ is above info/"),
            ("battle/stage/after.cpp", '#include "strategy/commands/order.h"\n',
             "battle/stage/after.cpp:1: #include \"strategy/commands/order.h\": strategy/ is above battle/"),
            ("battle/tests/after_test.cpp", '#include "strategy/screen/map.h"\n', "battle/tests/after_test.cpp:1:"),
            ("strategy/screen/menu.cpp", '#include "frontend/title.h"\n',
             "strategy/screen/menu.cpp:1: #include \"frontend/title.h\": frontend/ is above strategy/"),
            ("frontend/lobby_link.cpp", '#include "online/scenes/lobby.h"\n',
             "frontend/lobby_link.cpp:1: #include \"online/scenes/lobby.h\": online/ is above frontend/"),
            # Inside battle/ and strategy/.
            ("battle/sim/run.cpp", '#include "battle/stage/council.h"\n',
             "battle/sim/run.cpp:1: #include \"battle/stage/council.h\": the battle model"),
            ("strategy/commands/pick.cpp", '#include "strategy/screen/map.h"\n',
             "strategy/commands/pick.cpp:1: #include \"strategy/screen/map.h\": strategy/screen/ is above strategy/commands/"),
            ("strategy/ai/look.cpp", '#include "strategy/screen/map.h"\n',
             "strategy/ai/look.cpp:1: #include \"strategy/screen/map.h\": strategy/screen/ is above strategy/ai/"),
            ("strategy/commands/propose.cpp", '#include "strategy/ai/plan.h"\n',
             "strategy/commands/propose.cpp:1: #include \"strategy/ai/plan.h\": strategy/ai/ is above strategy/commands/"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                files = dict(self.GOOD)
                files[path] = text
                status, lines = self.run_check(files)
                self.assertEqual(status, 1, lines)
                self.assertTrue(any(line.startswith(expected) for line in lines), lines)
                # Only the planted include fails.
                self.assertEqual(len([line for line in lines if ": #include" in line or "folder" in line]) - 1, 0,
                                 lines)

    def test_relative_include_is_resolved_from_the_including_file(self):
        files = dict(self.GOOD)
        files["world/rules/tax.cpp"] = '#include "../../ui/sprite.h"\n'
        status, lines = self.run_check(files)
        self.assertEqual(status, 1)
        self.assertTrue(lines[0].startswith("world/rules/tax.cpp:1:"), lines)


if __name__ == "__main__":
    unittest.main()
