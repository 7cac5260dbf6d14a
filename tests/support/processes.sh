# Ending what a test script started, by process id. A child that has ended is reaped by the shell
# at once and its id may already belong to another program (ids wrap quickly while tests run in
# parallel): only ids whose process is still a child of this script are signalled.

# Whether process $1 is still a child of this script.
own_child() {
    local stat rest
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    rest=${stat##*) } # state, parent, ...: the name before may hold spaces and parentheses
    set -- $rest
    [ "$2" = "$$" ]
}

# Ends each process given, last first, and waits for it.
end_processes() {
    local i
    for ((i = $#; i >= 1; i--)); do
        own_child "${!i}" && kill "${!i}" 2>/dev/null
        wait "${!i}" 2>/dev/null
    done
    return 0
}
