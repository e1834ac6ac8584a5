# Writes OUTPUT, the Gradle wrapper archive of generated Android projects, from the jars of Debian's
# libgradle-core-java: its wrapper jar needs the command-line classes of gradle-cli and the build
# receipt of gradle-base-services (which tells the wrapper its version) beside it, so all go into one
# archive that runs on its own. Entries keep the packages' time stamps, so the archive is
# the same on every build.
set(stage ${OUTPUT}.d)
file(REMOVE_RECURSE ${stage} ${stage}.receipt)
# The wrapper's manifest is extracted last and wins.
file(ARCHIVE_EXTRACT INPUT ${CLI_JAR} DESTINATION ${stage})
file(ARCHIVE_EXTRACT INPUT ${RECEIPT_JAR} DESTINATION ${stage}.receipt PATTERNS org/gradle/build-receipt.properties)
# The wrapper reads its receipt from the archive's root.
file(RENAME ${stage}.receipt/org/gradle/build-receipt.properties ${stage}/build-receipt.properties)
file(REMOVE_RECURSE ${stage}.receipt)
file(ARCHIVE_EXTRACT INPUT ${WRAPPER_JAR} DESTINATION ${stage})
file(GLOB_RECURSE entries RELATIVE ${stage} ${stage}/*)
list(SORT entries)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT}.tmp --format=zip "--mtime=2023-01-22 00:05:00 UTC" ${entries}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write the Gradle wrapper archive ${OUTPUT}")
endif()
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
file(REMOVE_RECURSE ${stage})
