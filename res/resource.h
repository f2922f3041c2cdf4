// Identifiers of the program's resources.
#pragma once

#define IDI_NEKOFLIP 107
#define IDI_SMALL 108
