# The package's version, from the newest tag vX.Y.Z reachable from the checked-out commit:
#   on the tag itself          X.Y.Z
#   N commits after it         X.Y.Z+gitN.gHASH   (sorts after X.Y.Z and before the next tag)
#   no tag (a shallow clone)   <project version>+gHASH
#   no git at all (a tarball)  <project version>
# Sets DALANG_VERSION in the caller's scope.
function(dalang_version_from_git)
  set(version ${PROJECT_VERSION})
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --long --match "v[0-9]*" --abbrev=7
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE described
                    RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND described MATCHES "^v([0-9]+[.][0-9]+[.][0-9]+)-([0-9]+)-g([0-9a-f]+)$")
      set(version ${CMAKE_MATCH_1})
      if(NOT CMAKE_MATCH_2 EQUAL 0)
        string(APPEND version "+git${CMAKE_MATCH_2}.g${CMAKE_MATCH_3}")
      endif()
    else()
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE hash RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT failed AND hash)
        string(APPEND version "+g${hash}")
      endif()
    endif()
  endif()
  set(DALANG_VERSION ${version} PARENT_SCOPE)
endfunction()
