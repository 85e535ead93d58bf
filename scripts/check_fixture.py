"""What the checks' self-tests share: a check run over a small tree written for the case."""

import contextlib
import io
import os
import tempfile


def write_tree(root, files):
    """Writes files {path: text} below root, making their folders."""
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def run_on_tree(main, script, files):
    """Writes files into a fresh tree and runs main([script, root]) there; returns (status, printed lines)."""
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = main([script, root])
        return status, out.getvalue().splitlines()
