# Read by cpack when it makes the package. PENDREL_DEB_COMPRESSION chooses the compression (the
# package test takes a fast one; a package to hand out keeps the default).
if(DEFINED ENV{PENDREL_DEB_COMPRESSION})
  set(CPACK_DEBIAN_COMPRESSION_TYPE "$ENV{PENDREL_DEB_COMPRESSION}")
endif()
