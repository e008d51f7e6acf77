# Unity batches: a target's own .cpp files are compiled a few at a time, through generated
# files that include them by their path below the source root. The generated files read the
# same in every clone, so a compiler cache shared between clones keeps hitting.
# On by default: the run command builds as the test command does. Every file also includes
# what it uses, so -DFLIMBS_UNITY=OFF builds file by file (for quick rebuilds of one file).
option(FLIMBS_UNITY "Compile the game, its tests and their support in unity batches" ON)
# Whole folders compile fastest cold (the headers are parsed once a folder): about a quarter
# less processor time for the game library than batches of 12.
set(FLIMBS_UNITY_BATCH 1000 CACHE STRING "Source files per unity batch (1000: one batch per folder)")

# Files compiled on their own. None: every file-local name is unique within its folder, so a
# batch of any size builds (a new file keeps its local names apart from its neighbours' too).
set(FLIMBS_UNITY_EXCLUDE)

# Replaces the target's .cpp files below the source root by unity batches, one folder at a
# time, in sorted order.
function(flimbs_unity target)
  if(NOT FLIMBS_UNITY)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_base ${target} SOURCE_DIR)
  set(_kept)
  set(_batched)
  foreach(source IN LISTS _sources)
    get_filename_component(_path "${source}" ABSOLUTE BASE_DIR "${_base}")
    file(RELATIVE_PATH _relative "${CMAKE_SOURCE_DIR}" "${_path}")
    file(RELATIVE_PATH _in_build "${CMAKE_BINARY_DIR}" "${_path}")
    # A file with definitions of its own is compiled alone: a batch would drop them.
    get_source_file_property(_own_definitions "${_path}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    if(_path MATCHES "\\.cpp$" AND NOT _relative MATCHES "^\\.\\./" AND _in_build MATCHES "^\\.\\./"
       AND NOT _relative IN_LIST FLIMBS_UNITY_EXCLUDE AND NOT _own_definitions)
      list(APPEND _batched "${_relative}")
    else()
      list(APPEND _kept "${_path}")
    endif()
  endforeach()
  list(SORT _batched)

  set(_generated)
  set(_folder "")
  set(_content "")
  set(_count 0)
  set(_index 0)
  macro(_flimbs_unity_flush)
    if(_count GREATER 0)
      string(REPLACE "/" "_" _stem "${_folder}")
      set(_file "${CMAKE_BINARY_DIR}/unity/${target}/${_stem}_${_index}.cpp")
      file(CONFIGURE OUTPUT "${_file}" CONTENT "${_content}" @ONLY)
      list(APPEND _generated "${_file}")
      math(EXPR _index "${_index} + 1")
      set(_content "")
      set(_count 0)
    endif()
  endmacro()
  foreach(relative IN LISTS _batched)
    get_filename_component(_this_folder "${relative}" DIRECTORY)
    if(NOT _this_folder STREQUAL _folder OR _count EQUAL FLIMBS_UNITY_BATCH)
      _flimbs_unity_flush()
    endif()
    set(_folder "${_this_folder}")
    string(APPEND _content "#include \"${relative}\"\n")
    math(EXPR _count "${_count} + 1")
  endforeach()
  _flimbs_unity_flush()
  set_property(TARGET ${target} PROPERTY SOURCES ${_kept} ${_generated})
  # g++ warns of every file-local type that a class in an included file uses.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
