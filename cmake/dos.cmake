# The DOS programs: the layers above the seam with the DOS platform under
# them, linked by ld with a linker script into a tiny-model .COM.
add_compile_options(-Werror)

file(GLOB DOS_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/dos/*.cpp)
list(FILTER DOS_PLATFORM_SOURCES EXCLUDE REGEX "/main\\.cpp$")
# An object library, so that the start-up code is linked even though nothing
# calls it; --gc-sections drops what a program does not use.
add_library(kaldro_dos OBJECT ${DOS_PLATFORM_SOURCES})
target_include_directories(kaldro_dos PUBLIC ${CMAKE_SOURCE_DIR}/src)

set(KALDRO_DOS_STACK_BYTES 1024 CACHE STRING "Bytes of stack of the DOS programs")
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/src/platform/dos/com.ld)
find_program(DOS_LD NAMES ld REQUIRED)
find_program(DOS_OBJCOPY NAMES objcopy REQUIRED)
# ld links the ELF file (with OUTPUT_FORMAT(binary) in the script,
# --gc-sections would silently do nothing); objcopy makes the .COM of it.
set(CMAKE_CXX_LINK_EXECUTABLE
    "${DOS_LD} -m elf_i386 -T ${DOS_LINKER_SCRIPT} --gc-sections --no-warn-rwx-segments --defsym=StackBytes=${KALDRO_DOS_STACK_BYTES} <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

# add_dos_program(NAME SOURCES...): NAME.COM in the build folder, with its
# map file NAME.map; the program's entry is ProgramMain (platform/dos/startup.h).
function(add_dos_program name)
    add_executable(${name} ${ARGN} $<TARGET_OBJECTS:kaldro_dos>)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    set_target_properties(${name} PROPERTIES SUFFIX .elf LINK_DEPENDS ${DOS_LINKER_SCRIPT})
    target_link_options(${name} PRIVATE -Map=${CMAKE_BINARY_DIR}/${name}.map)
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${DOS_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${name}.COM
        BYPRODUCTS ${CMAKE_BINARY_DIR}/${name}.COM)
endfunction()

add_dos_program(KALDRO ${CMAKE_SOURCE_DIR}/src/platform/dos/main.cpp)
target_link_libraries(KALDRO PRIVATE kaldro_launcher)
