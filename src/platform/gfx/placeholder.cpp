// Replaced as the folder gains its first source file.
