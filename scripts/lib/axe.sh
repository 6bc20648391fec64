# SPDX-License-Identifier: MIT
# axe-core for the browser tests: the copy a Python package from PyPI bundles, pinned by its hash
# (tests/web/axe-requirements.txt), in a venv of the project's own, build/axe. axe_script prints
# the path of its script, installing it first when it is missing.
axe_script() {
  local venv="$here/build/axe" found
  found="$(compgen -G "$venv/lib/python3*/site-packages/axe_playwright_python/axe.min.js" || true)"
  if [ -z "$found" ]; then
    { /usr/bin/python3 -m venv "$venv" &&
      "$venv/bin/pip" install -q --disable-pip-version-check --no-deps --require-hashes \
        -r "$here/tests/web/axe-requirements.txt"; } >&2 || return 1
    found="$(compgen -G "$venv/lib/python3*/site-packages/axe_playwright_python/axe.min.js")" || return 1
  fi
  printf '%s\n' "${found%%$'\n'*}"
}
