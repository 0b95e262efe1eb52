# zel_version_info(<target> <ini template>)
#   Builds the version information of a program into its ELF section
#   ".zelversion", where TAppVersionInfo reads it. The template is an ini text
#   (see update/AppVersionInfo.h) in which @PROJECT_VERSION@ and the other
#   configure variables are replaced.
function(zel_version_info target template)
  set(ini ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.ini)
  configure_file(${template} ${ini} @ONLY)
  file(READ ${ini} text)
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.cpp)
  file(WRITE ${src}.tmp
"// Generated from ${template}. Do not edit.
extern \"C\" __attribute__((used, section(\".zelversion\"))) const char zel_version_info[] = R\"ZVI(${text})ZVI\";
")
  file(COPY_FILE ${src}.tmp ${src} ONLY_IF_DIFFERENT)
  target_sources(${target} PRIVATE ${src})
endfunction()
