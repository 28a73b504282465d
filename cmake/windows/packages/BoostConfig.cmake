# Boost's header-only libraries (Boost.Math) from Debian's headers.
if(NOT TARGET Boost::headers)
  add_library(Boost::headers INTERFACE IMPORTED)
  set_target_properties(Boost::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${KOLVENTO_DEBIAN_HEADERS})
endif()
