# SPDX-License-Identifier: MIT
# Whether the Python module can be built: it needs the interpreter's headers (Debian's
# python3-dev), pybind11 (python3-pybind11) and NumPy (python3-numpy) at run time. PIXELWALL_PYTHON
# is on where all three are found; ON where one is missing stops the configure and names it.
# The interpreter is the system's, /usr/bin/python3 where there is one: Debian's python3-*
# packages serve that one, not whichever Python comes first on a developer's PATH.
# An OFF that this file chose, for want of a package, is decided again at each configure, so
# that installing the packages later (scripts/setup test after scripts/play) builds the module;
# an OFF given with -D, or changed since, stays.
if(DEFINED CACHE{pixelwall_python_chosen} AND NOT PIXELWALL_PYTHON AND
   "${PIXELWALL_PYTHON}" STREQUAL "${pixelwall_python_chosen}")
  unset(PIXELWALL_PYTHON CACHE)
endif()
set(pixelwall_python_missing "")
if(EMSCRIPTEN OR CMAKE_CROSSCOMPILING)
  set(pixelwall_python_missing "a native build (the module is built for the build machine's Python)")
elseif(NOT DEFINED PIXELWALL_PYTHON OR PIXELWALL_PYTHON)
  if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
  endif()
  find_package(Python3 3.7 QUIET COMPONENTS Interpreter Development.Module)
  if(NOT Python3_Development.Module_FOUND)
    list(APPEND pixelwall_python_missing "Python's headers (python3-dev)")
  endif()
  find_package(pybind11 2.6 CONFIG QUIET)
  if(NOT pybind11_FOUND)
    list(APPEND pixelwall_python_missing "pybind11 (python3-pybind11)")
  endif()
  # A wheel's build (scikit-build-core) runs in an environment of its build requirements: NumPy
  # comes with the wheel's dependencies, not into that.
  if(Python3_Interpreter_FOUND AND NOT DEFINED SKBUILD)
    execute_process(COMMAND ${Python3_EXECUTABLE} -c "import numpy"
                    RESULT_VARIABLE pixelwall_numpy_status OUTPUT_QUIET ERROR_QUIET)
    if(NOT pixelwall_numpy_status EQUAL 0)
      list(APPEND pixelwall_python_missing "NumPy (python3-numpy)")
    endif()
  endif()
endif()
if(pixelwall_python_missing STREQUAL "")
  set(pixelwall_python_default ON)
else()
  set(pixelwall_python_default OFF)
endif()
if(NOT DEFINED PIXELWALL_PYTHON)
  set(pixelwall_python_chosen ${pixelwall_python_default} CACHE INTERNAL "PIXELWALL_PYTHON as chosen here")
else()
  unset(pixelwall_python_chosen CACHE)
endif()
option(PIXELWALL_PYTHON "Build the Python module (needs python3-dev, python3-pybind11, python3-numpy)"
       ${pixelwall_python_default})
if(PIXELWALL_PYTHON AND NOT pixelwall_python_missing STREQUAL "")
  list(JOIN pixelwall_python_missing ", " missing)
  message(FATAL_ERROR "PIXELWALL_PYTHON is ON but this needs ${missing}; "
                      "-DPIXELWALL_PYTHON=OFF builds without the Python module")
endif()
