# The DOS programs from the host build: KALDRO.COM, and KEXEC.COM, without
# which kaldro starts no DOS game. They need a g++ that makes 16-bit code
# (-m16), which Debian's g++ for x86 does. KALDRO_DOS_COMPILES says whether
# it does; KALDRO_DOS_BUILD is the dos build they come from: a build of its
# own inside this one (dos/), or one made apart (the presets' build/dos).

set(probe ${CMAKE_BINARY_DIR}/dos_probe)
file(MAKE_DIRECTORY ${probe})
file(WRITE ${probe}/probe.cpp "int Probe(int value) { return value + 1; }\n")
find_program(DOS_CXX NAMES g++)
find_program(DOS_AR NAMES gcc-ar)
find_program(DOS_OBJCOPY_PROBE NAMES objcopy)
set(KALDRO_DOS_COMPILES FALSE)
if(DOS_CXX AND DOS_AR AND DOS_OBJCOPY_PROBE)
    execute_process(
        COMMAND ${DOS_CXX} -m16 -march=i386 -ffreestanding -nostdinc++ -c ${probe}/probe.cpp -o ${probe}/probe.o
        RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
        set(KALDRO_DOS_COMPILES TRUE)
    endif()
endif()

option(KALDRO_BUILD_DOS_PROGRAMS "Build KALDRO.COM and KEXEC.COM in a dos build inside this one" ON)
if(KALDRO_BUILD_DOS_PROGRAMS AND KALDRO_DOS_COMPILES)
    find_program(PYTHON3 NAMES python3)
    if(NOT PYTHON3)
        message(FATAL_ERROR "python3 is missing: the DOS programs' build checks with it what KALDRO.COM keeps "
            "while a game runs. Install it (on Debian and Ubuntu: apt-get install python3) and configure again.")
    endif()
    # Inside this build unless told (the presets share one, build/dos).
    set(KALDRO_DOS_BUILD ${CMAKE_BINARY_DIR}/dos CACHE PATH "The dos build, with KALDRO.COM, KEXEC.COM and the DOS test programs")
    include(ExternalProject)
    # Configured with this build's generator, and built by the same tool:
    # under Make by the calling make itself, which shares its jobs (-j) with
    # it, otherwise through CMake, which drives whichever tool it generated
    # for. Without the environment's compiler and linker flags, which are for
    # Linux programs (a package build's hardening flags, for one) and not for
    # a 16-bit .COM.
    if(CMAKE_GENERATOR MATCHES "Makefiles")
        set(dos_build_command "$(MAKE)")
    else()
        set(dos_build_command ${CMAKE_COMMAND} --build ${KALDRO_DOS_BUILD})
    endif()
    ExternalProject_Add(dos_programs
        SOURCE_DIR ${CMAKE_SOURCE_DIR}
        BINARY_DIR ${KALDRO_DOS_BUILD}
        CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env --unset=CXXFLAGS --unset=CPPFLAGS --unset=LDFLAGS
            ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${KALDRO_DOS_BUILD} -G ${CMAKE_GENERATOR}
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/dos-toolchain.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
            -DKALDRO_WERROR=${KALDRO_WERROR}
        BUILD_COMMAND ${dos_build_command}
        BUILD_ALWAYS TRUE
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${KALDRO_DOS_BUILD}/KALDRO.COM ${KALDRO_DOS_BUILD}/KEXEC.COM ${KALDRO_DOS_BUILD}/STANDIN.COM)
    message(STATUS "DOS programs: KALDRO.COM and KEXEC.COM are built in ${KALDRO_DOS_BUILD}")
elseif(KALDRO_BUILD_DOS_PROGRAMS)
    message(WARNING "DOS programs: not built, as no g++ here makes 16-bit DOS code "
        "(g++ -m16 with gcc-ar and objcopy, as Debian's g++ for x86 has). Without KEXEC.COM kaldro "
        "starts no DOS game; native games and the menus work.")
else()
    set(KALDRO_DOS_BUILD ${CMAKE_SOURCE_DIR}/build/dos CACHE PATH "The dos build, with KALDRO.COM, KEXEC.COM and the DOS test programs")
    message(STATUS "DOS programs: taken from the dos build in ${KALDRO_DOS_BUILD}")
endif()
