#include <string>
#include <sys/stat.h>
