// The header the fixture includes.
#pragma once
