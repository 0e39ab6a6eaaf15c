# Sourced first by every script a player or contributor runs, before it
# installs, builds or writes anything: -h or --help prints the script's
# opening comment (its usage, what it installs and what it writes) and
# ends it there.
case "${1:-}" in
  -h | --help)
    sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
esac
