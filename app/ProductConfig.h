// The process-wide product configuration and thin accessors for its callers.
#pragma once

#include "app/IProductConfig.h"

#include <memory>
#include <string>

// Created on the first call and kept for the life of the process.
std::shared_ptr<IProductConfig> GetProductConfig();
// Replaces the configuration; tests and tools only, before other threads use it.
void SetProductConfigForTesting(std::shared_ptr<IProductConfig> config);

std::wstring GetProductNameW();
// Root name, separator, folder name; the folder name alone when the root is empty.
std::string GetProductFolderPath();
std::wstring GetProductFolderPathW();
// Whether the product installed is the 64-bit one: platform kind 16, or 17 on a
// 64-bit system.
bool IsProduct64Bit();
