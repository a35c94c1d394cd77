# OpenCV from Debian's split -dev packages, which ship no CMake package configuration:
# one imported target per module, opencv::<module>, visible to the whole build.
#
# ostravix_find_opencv(<module>...), e.g. ostravix_find_opencv(core imgproc objdetect).
find_path(OSTRAVIX_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)

function(ostravix_find_opencv)
  foreach(module IN LISTS ARGN)
    if(TARGET opencv::${module})
      continue()
    endif()
    find_library(OSTRAVIX_OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
    add_library(opencv::${module} SHARED IMPORTED GLOBAL)
    set_target_properties(opencv::${module} PROPERTIES
      IMPORTED_LOCATION ${OSTRAVIX_OPENCV_${module}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${OSTRAVIX_OPENCV_INCLUDE_DIR})
  endforeach()
endfunction()
