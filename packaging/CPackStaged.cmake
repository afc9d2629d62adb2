# Run by cpack once it has installed the package's files into its staging folder and before it
# packs them (CPACK_PRE_BUILD_SCRIPTS), so that the package holds nothing of the packing's umask
# or time.

# The install makes the folders with mkdir, which the umask restricts: they get the modes Debian's
# folders have. The files have theirs from the install rules.
file(CHMOD_RECURSE ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# CPack dates the package's members, and those of the archives inside it, by SOURCE_DATE_EPOCH:
# the build's date, not the time of packing.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_VELM_SOURCE_DATE_EPOCH})
