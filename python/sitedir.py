# SPDX-License-Identifier: MIT
"""Prints where this interpreter looks for packages under an install prefix, relative to it:
Debian's own packages go to lib/python3/dist-packages under /usr, what a user installs under
/usr/local to lib/python3.X/dist-packages, and elsewhere (a venv, /opt/...) it is Python's
lib/python3.X/site-packages. Usage: python3 sitedir.py PREFIX"""
import os
import sys
import sysconfig

prefix = sys.argv[1]
schemes = sysconfig.get_scheme_names()
if prefix == "/usr" and "deb_system" in schemes:
    path = sysconfig.get_path("platlib", "deb_system", vars={"base": prefix, "platbase": prefix})
elif prefix == "/usr/local" and "posix_local" in schemes:
    path = sysconfig.get_path("platlib", "posix_local", vars={"base": "/usr", "platbase": "/usr"})
else:
    path = sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
print(os.path.relpath(path, prefix))
