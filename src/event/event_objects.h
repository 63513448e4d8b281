// Still event objects: invisible floor triggers and talk objects.
#pragma once
