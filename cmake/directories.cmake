# Included by the install script: gives the directories that an install creates the
# permissions of CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS, whatever the umask of
# whoever installs, which cmake --install follows for the directories it makes. Those
# that existed before are left as they are.

# missing_directories(DIRS...): sets chain_new_directories to the directories that an
# install into the install directories DIRS (relative to the prefix, or absolute) would
# create, under DESTDIR: each of DIRS and its parents that do not exist yet.
macro(missing_directories)
  set(chain_new_directories "")
  foreach(dir ${ARGN})
    if(NOT IS_ABSOLUTE "${dir}")
      set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
    endif()
    cmake_path(SET path NORMALIZE "$ENV{DESTDIR}${dir}")
    cmake_path(GET path ROOT_PATH root)
    while(NOT EXISTS "${path}" AND NOT path STREQUAL root)
      list(APPEND chain_new_directories "${path}")
      cmake_path(GET path PARENT_PATH path)
    endwhile()
  endforeach()
endmacro()

# made_directories(): gives those of chain_new_directories that the install created
# the default directory permissions.
function(made_directories)
  foreach(path IN LISTS chain_new_directories)
    if(IS_DIRECTORY "${path}")
      file(CHMOD "${path}" PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
    endif()
  endforeach()
endfunction()
