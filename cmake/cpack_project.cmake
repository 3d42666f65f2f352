# Read by cpack before it packs: it dates every file in the archives with
# SOURCE_DATE_EPOCH, here the date the build tree was configured with.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_STAGGER_SOURCE_DATE_EPOCH})
