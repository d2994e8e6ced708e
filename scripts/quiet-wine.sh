# Sourced by the scripts a user runs (run-in-prefix.sh, pictures.sh). Wine
# says on standard error, for every drive whose disk device it cannot read
# (Z:, the root of the Unix file system, as a rule), that the volume's label
# and serial number are not available. The drive stays and works; only its
# label is missing from the drive box. From here on the script's standard
# error drops that exact notice; every other line passes.
wine_volume_notice='^wine: Read access denied for device L"\\\\\?\?\\\\[A-Z]:\\\\", FS volume label and serial are not available\.$'
exec 2> >(grep --line-buffered -Ev "$wine_volume_notice" >&2)
