# A crontab line: stagger with the NAME that stagger-plan --assign gave this
# machine, its row in /etc/stagger/map.csv found by its short host name (its
# first 15 bytes, as stagger weighs it). A machine without a row (or without
# the file) runs stagger with no NAME and
# draws from its own host name, never from an empty one. Put the job after
# it, for instance:
#   17 3 * * * stagger 30 90 $(awk ...) && /usr/local/sbin/backup
stagger 30 90 $(awk -F, -v m="$(hostname -s | cut -b 1-15)" 'NR > 1 { sub(/\r$/, "") } NR > 1 && $1 "" == m "" { print $2; exit }' /etc/stagger/map.csv 2>/dev/null)
