# The DOS target: Debian's g++ emitting 16-bit real-mode code for a 386 or
# later, freestanding, linked by ld into a tiny-model .COM (see cmake/dos.cmake).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(KALDRO_DOS TRUE)

find_program(CMAKE_CXX_COMPILER NAMES g++ REQUIRED)
# Nothing can be linked into a test executable before the start-up code exists.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -march=i386: later tunings emit CMOV, on which DOSBox 0.74 hangs.
# -fno-pie: Debian's default PIE needs a global offset table that a .COM lacks.
# -mpreferred-stack-boundary=2: 4-byte frame alignment, the stack is 1,024 bytes.
# -mregparm=3: the first three arguments in registers, which saves a push and
# a stack load each (about 5% of the code); every module is built with it.
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -mregparm=3 -ffreestanding -fno-exceptions -fno-rtti -fno-pie -nostdinc++ \
-fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector -mpreferred-stack-boundary=2 \
-ffunction-sections -fdata-sections")
# -Oz, -malign-data=abi and link-time optimisation: the smallest image. Arrays
# keep the alignment their type needs instead of 32 bytes; the whole program is
# optimised at once at the link, so small functions of one module are inlined
# into another and code no one calls goes. The archives need gcc-ar's index of
# the compiler's intermediate code. cmake/dos.cmake completes these flags.
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Oz -malign-data=abi -flto")
find_program(CMAKE_AR NAMES gcc-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES gcc-ranlib REQUIRED)
