# The DOS programs: the layers above the seam with the DOS platform under
# them, linked with a linker script into a tiny-model .COM.
# CMake's MinSizeRel flags end in its own -Os, which would win over the
# toolchain's -Oz (the last -O counts). -fomit-frame-pointer: in 16-bit code
# the compiler keeps EBP as a frame pointer unless told, which costs every
# function a push, a move and a pop (about 330 bytes of KALDRO.COM) and four
# bytes of stack a frame. Set here, not in the toolchain, so that a build
# folder configured before gets them too; the flags are the same at the link,
# which compiles the whole program. -fno-expensive-optimizations: what -Oz
# keeps of them makes this program 124 bytes larger; -fno-shrink-wrap: saving
# registers at the top of a function rather than on the paths that need them
# makes it 20 bytes smaller.
string(REPLACE " -Os" "" CMAKE_CXX_FLAGS_MINSIZEREL "${CMAKE_CXX_FLAGS_MINSIZEREL}")
string(APPEND CMAKE_CXX_FLAGS_MINSIZEREL " -fomit-frame-pointer -fno-expensive-optimizations -fno-shrink-wrap")

file(GLOB DOS_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/dos/*.cpp)
list(FILTER DOS_PLATFORM_SOURCES EXCLUDE REGEX "/main\\.cpp$")
# An object library, so that the start-up code is linked even though nothing
# calls it; --gc-sections drops what a program does not use.
add_library(kaldro_dos OBJECT ${DOS_PLATFORM_SOURCES})
target_include_directories(kaldro_dos PUBLIC ${CMAKE_SOURCE_DIR}/src)

set(KALDRO_DOS_STACK_BYTES 1024 CACHE STRING "Bytes of stack of the DOS programs")
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/src/platform/dos/com.ld)
find_program(DOS_OBJCOPY NAMES objcopy REQUIRED)
# The compiler drives the link, so that it can finish the link-time
# optimisation; no start files and no libraries of its own. The link makes
# an ELF file (with OUTPUT_FORMAT(binary) in the script, --gc-sections would
# silently do nothing); objcopy makes the .COM of it.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> -nostdlib -nostartfiles -static -Wl,--build-id=none \
-Wl,-m,elf_i386,-T,${DOS_LINKER_SCRIPT},--gc-sections,--no-warn-rwx-segments,--defsym=StackBytes=${KALDRO_DOS_STACK_BYTES} \
<LINK_FLAGS> <OBJECTS> -o <TARGET> -Wl,--start-group <LINK_LIBRARIES> -Wl,--end-group")

# add_dos_program(NAME sources... [KEEP symbols...]): NAME.COM in the build
# folder, with its map file NAME.map; the program's entry is ProgramMain
# (platform/dos/startup.h). KEEP names what the program's assembly calls,
# which the link-time optimiser cannot see; -u keeps each one, global and
# with its declared calling convention.
function(add_dos_program name)
    cmake_parse_arguments(PARSE_ARGV 1 dos "" "" "KEEP")
    set(ARGN ${dos_UNPARSED_ARGUMENTS})
    add_executable(${name} ${ARGN} $<TARGET_OBJECTS:kaldro_dos>)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    set_target_properties(${name} PROPERTIES SUFFIX .elf LINK_DEPENDS ${DOS_LINKER_SCRIPT})
    target_link_options(${name} PRIVATE -Wl,-Map=${CMAKE_BINARY_DIR}/${name}.map)
    # Every program's start-up code calls its ProgramMain.
    foreach(symbol IN ITEMS _Z11ProgramMainv LISTS dos_KEEP)
        target_link_options(${name} PRIVATE -Wl,-u,${symbol})
    endforeach()
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${DOS_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${name}.COM
        BYPRODUCTS ${CMAKE_BINARY_DIR}/${name}.COM)
endfunction()

# The divide error handler calls DivideError.
add_dos_program(KALDRO ${CMAKE_SOURCE_DIR}/src/platform/dos/main.cpp KEEP DivideError)
# While a game runs, KALDRO.COM keeps only its resident part (com.ld); the
# build fails when anything it runs or reads after the game lies above it.
# The link keeps its relocations for the check: the .COM is the same.
target_link_options(KALDRO PRIVATE -Wl,--defsym=GiveBackAtExec=1,--emit-relocs)
find_program(PYTHON3 NAMES python3)
if(NOT PYTHON3)
    message(FATAL_ERROR "python3 is missing: the DOS build checks with it what KALDRO.COM keeps while a game "
        "runs. Install it (on Debian and Ubuntu: apt-get install python3) and configure again.")
endif()
option(KALDRO_CHECK_RESIDENT "Fail the build when KALDRO.COM runs code above its resident part after a game" ON)
if(KALDRO_CHECK_RESIDENT)
    add_custom_command(TARGET KALDRO POST_BUILD
        COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/check-resident $<TARGET_FILE:KALDRO>
        COMMENT "Checking what KALDRO.COM runs after a game")
endif()
target_link_libraries(KALDRO PRIVATE kaldro_launcher)

# KEXEC.COM: what the host launcher runs in DOSBox to start a DOS game with
# its command tail byte for byte (src/platform/dos/kexec/kexec.cpp says how).
# Its load-and-execute is the run-time's.
add_dos_program(KEXEC ${CMAKE_SOURCE_DIR}/src/platform/dos/kexec/kexec.cpp)
target_link_libraries(KEXEC PRIVATE kaldro_system)

# STANDIN.COM: the DOS zip's stand-in game, which shows the command tail it got.
add_dos_program(STANDIN ${CMAKE_SOURCE_DIR}/src/platform/dos/demo/stand_in.cpp)
target_link_libraries(STANDIN PRIVATE kaldro_system)
