# SPDX-License-Identifier: MIT
"""cmake --install puts the package where the interpreter looks under the prefix: into a
temporary root (DESTDIR), the installed package alone is imported and plays."""
import os
import pathlib
import subprocess
import sys
import sysconfig

import pytest

BUILD = os.environ.get("PIXELWALL_BUILD")

CHECK = "import pixelwall; print(pixelwall.Game(7).step(0)[1]); print(pixelwall.__file__)"


@pytest.mark.skipif(not BUILD, reason="needs the build folder (PIXELWALL_BUILD)")
@pytest.mark.parametrize("prefix", ["/usr/local", "/opt/pixelwall"])
def test_cmake_install_into_a_temporary_root(prefix, tmp_path):
    root = tmp_path / "root"
    env = dict(os.environ, DESTDIR=str(root))
    done = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], env=env,
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    found = sorted(root.rglob("_pixelwall*.so"))
    assert len(found) == 1
    site = found[0].parent.parent
    if prefix == "/usr/local" and "posix_local" in sysconfig.get_scheme_names():
        # Debian's Python looks in /usr/local/lib/python3.X/dist-packages by itself.
        assert f"/{site.relative_to(root)}" in sys.path
    installed = {p.name for p in site.joinpath("pixelwall").iterdir()}
    assert {"__init__.py", "gym.py", "__init__.pyi", "_pixelwall.pyi", "py.typed"} <= installed
    # From another folder, with only the installed package on the path.
    clean = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    done = subprocess.run([sys.executable, "-c", CHECK], capture_output=True, text=True,
                          env=dict(clean, PYTHONPATH=str(site)), cwd=tmp_path, timeout=60)
    assert done.returncode == 0, done.stderr
    reward, where = done.stdout.split()
    assert reward == "0.0" and pathlib.Path(where).is_relative_to(root)


@pytest.mark.skipif(not BUILD, reason="needs the build folder (PIXELWALL_BUILD)")
def test_cmake_install_with_a_venv_as_its_prefix_is_imported_by_that_venv(tmp_path):
    # The prefix given at install time, not the one configured, says where the package goes.
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--without-pip", "--system-site-packages",
                    str(venv)], check=True, timeout=120)
    done = subprocess.run(["cmake", "--install", BUILD, "--prefix", str(venv), "--component",
                           "python"], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    clean = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    done = subprocess.run([str(venv / "bin/python"), "-c", CHECK], capture_output=True, text=True,
                          env=clean, cwd=tmp_path, timeout=60)
    assert done.returncode == 0, done.stderr
    reward, where = done.stdout.split()
    assert pathlib.Path(where).is_relative_to(venv / "lib") and "site-packages" in where
