// The resource types through which the entries of resource lists are loaded.
#pragma once

// Resets the data hash and registers every type; false at the first registration that fails.
bool dataRegisterResourceTypes();
