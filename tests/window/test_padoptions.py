# SPDX-License-Identifier: MIT
"""The game controller's map, on the command line and in the settings file: SDL's names of
the buttons are taken, a name SDL does not know or a keyboard's preset is refused before
anything starts, with status 2 and one line naming where it was given (the settings file's
line)."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "py"))
from pixelwalltest.run import check, runtoend  # noqa: E402


binary = sys.argv[1]
tmp = tempfile.mkdtemp()
conf = os.path.join(tmp, "pixelwall.conf")


def run(*args, settings=None):
    extra = ["--no-config"]
    if settings is not None:
        open(conf, "w").write(settings)
        extra = ["--config", conf]
    return runtoend(binary, "--headless", "--frames", "1", *extra, *args,
                    capture_output=True, text=True)


# given, settings file, status, what standard error starts with
cases = [
    (["--pad", "a=k,leftshoulder=j,dpup=d"], None, 0, ""),
    (["--pad", "none"], None, 0, ""),
    ([], "pad = x=k,y=q\n", 0, ""),
    (["--pad", "trigger=k"], None, 2, "pixelwall: --pad: no game controller's button is called 'trigger'"),
    (["--pad", "arrows"], None, 2, "pixelwall: --pad: arrows is a keyboard's map"),
    (["--pad", "a"], None, 2, "pixelwall: --pad: 'a' is not KEY=CODE"),
    ([], "# my pad\npad = lefttrigger=k\n", 2,
     f"pixelwall: {conf}:2: pad: no game controller's button is called 'lefttrigger'"),
]
for args, settings, status, said in cases:
    r = run(*args, settings=settings)
    name = " ".join(args) or f"settings {settings.strip()!r}"
    check(r.returncode == status, f"{name}: status {r.returncode}: {r.stderr}")
    check(r.stderr.startswith(said) and (said or not r.stderr),
          f"{name}: it said {r.stderr!r}")
    print(f"ok: {name}: status {status}{': ' + r.stderr.strip() if said else ''}")
