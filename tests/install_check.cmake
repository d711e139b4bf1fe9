# Installs the build into a scratch prefix and checks what a desktop needs from it.
set(prefix ${BUILD}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(f bin/zentrope-desktop
          lib/zentrope-desktop/web-extensions/libzentrope-bridge.so
          share/applications/Zentrope.desktop
          share/icons/hicolor/32x32/apps/zentrope-desktop.png
          share/icons/hicolor/128x128/apps/zentrope-desktop.png
          share/icons/hicolor/256x256/apps/zentrope-desktop.png
          share/zentrope-desktop/icons/32x32.png)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
execute_process(COMMAND desktop-file-validate ${prefix}/share/applications/Zentrope.desktop
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the desktop entry does not validate")
endif()
file(READ ${prefix}/share/applications/Zentrope.desktop entry)
if(NOT entry MATCHES "MimeType=x-scheme-handler/zentrope;")
  message(FATAL_ERROR "the desktop entry does not claim the zentrope scheme")
endif()
file(REMOVE_RECURSE ${prefix})
